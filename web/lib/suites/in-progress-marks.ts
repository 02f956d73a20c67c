// Suites with a model-backed action under way. Module-level, so a suite keeps
// its mark while the user is on another page.

import { createStore, type Listener } from "@/lib/stores/store";

export interface MarkSet {
  get(): ReadonlySet<string>;
  subscribe(listener: Listener): () => void;
  start(id: string): void;
  end(id: string): void;
}

export function createMarkSet(): MarkSet {
  const ids = createStore<ReadonlySet<string>>(new Set());
  return {
    get: ids.get,
    subscribe: ids.subscribe,
    start(id) {
      ids.update((current) => (current.has(id) ? current : new Set([...current, id])));
    },
    end(id) {
      ids.update((current) => {
        if (!current.has(id)) return current;
        const next = new Set(current);
        next.delete(id);
        return next;
      });
    },
  };
}

export const optimizingSuiteIds = createMarkSet();
export const reviewingSuiteIds = createMarkSet();

export const EMPTY_MARKS: ReadonlySet<string> = new Set();
