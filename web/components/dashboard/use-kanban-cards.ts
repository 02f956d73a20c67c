"use client";

import { useState } from "react";
import { getKanbanCards, type KanbanCard } from "@/lib/kanban/cards";
import { useMounted } from "@/lib/use-mounted";

// The board as it stood when the widget mounted; null until then (the
// prerendered page has no local storage). Later changes show on the next visit.
export function useKanbanCardsOnce(): readonly KanbanCard[] | null {
  const mounted = useMounted();
  const [cards] = useState(() => (typeof window === "undefined" ? [] : getKanbanCards()));
  return mounted ? cards : null;
}
