"use client";

import { useSyncExternalStore } from "react";

export const PINNED_TOOLS_KEY = "tevarion:favorite-tools";

type Listener = () => void;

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
  let pins: readonly string[] = NO_PINS;
  const listeners = new Set<Listener>();

  function update(next: readonly string[]) {
    pins = next;
    for (const listener of [...listeners]) listener();
  }

  return {
    getSnapshot: () => pins,
    getServerSnapshot: () => NO_PINS,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    load() {
      let stored: string[] | null = null;
      try {
        stored = parsePinnedTools(storage()?.getItem(PINNED_TOOLS_KEY) ?? null);
      } catch {
        // Storage refused: start without pins.
      }
      update(stored ?? NO_PINS);
    },
    toggle(id) {
      const next = pins.includes(id) ? pins.filter((pinned) => pinned !== id) : [...pins, id];
      update(next);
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
