"use client";

import { useSyncExternalStore } from "react";
import type { KanbanCard } from "./cards";
import { getKanbanSnapshot, getServerKanbanSnapshot, kanbanStore } from "./kanban-store";

// The board as stored; null until read (the export prerenders the page
// without local storage).
export function useKanbanCards(): readonly KanbanCard[] | null {
  return useSyncExternalStore(kanbanStore.subscribe, getKanbanSnapshot, getServerKanbanSnapshot);
}
