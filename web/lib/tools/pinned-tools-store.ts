"use client";

import { useSyncExternalStore } from "react";
import { createStore, type Listener } from "@/lib/stores/store";

export const PINNED_TOOLS_KEY = "tevarion:favorite-tools";

export interface PinnedToolsStore {
  getSnapshot(): readonly string[];
  getServerSnapshot(): readonly string[];
  subscribe(listener: Listener): () => void;
  // Reads the stored pins; the page calls it once mounted.
  load(): void;
  toggle(id: string): void;
}

const NO_PINS: readonly string[] = [];

function browserStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function parsePinnedTools(text: string | null): string[] | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (!Array.isArray(value)) return null;
    return value.filter((id): id is string => typeof id === "string");
  } catch {
    return null;
  }
}

export function createPinnedToolsStore(storage: () => Storage | null = browserStorage): PinnedToolsStore {
  const pins = createStore<readonly string[]>(NO_PINS);

  return {
    getSnapshot: pins.get,
    getServerSnapshot: () => NO_PINS,
    subscribe: pins.subscribe,
    load() {
      let stored: string[] | null = null;
      try {
        stored = parsePinnedTools(storage()?.getItem(PINNED_TOOLS_KEY) ?? null);
      } catch {
        // Storage refused: start without pins.
      }
      pins.set(stored ?? NO_PINS);
    },
    toggle(id) {
      const current = pins.get();
      const next = current.includes(id) ? current.filter((pinned) => pinned !== id) : [...current, id];
      pins.set(next);
      try {
        storage()?.setItem(PINNED_TOOLS_KEY, JSON.stringify(next));
      } catch {
        // Storage refused: the pin still holds until the page is left.
      }
    },
  };
}

export const pinnedToolsStore = createPinnedToolsStore();

export function usePinnedTools(): readonly string[] {
  return useSyncExternalStore(pinnedToolsStore.subscribe, pinnedToolsStore.getSnapshot, pinnedToolsStore.getServerSnapshot);
}
