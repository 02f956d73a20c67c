// Suites with a model-backed action under way. Module-level, so a suite keeps
// its mark while the user is on another page.

type Listener = () => void;

export interface MarkSet {
  get(): ReadonlySet<string>;
  subscribe(listener: Listener): () => void;
  start(id: string): void;
  end(id: string): void;
}

export function createMarkSet(): MarkSet {
  let ids: ReadonlySet<string> = new Set();
  const listeners = new Set<Listener>();
  const replace = (next: ReadonlySet<string>) => {
    ids = next;
    for (const listener of [...listeners]) listener();
  };
  return {
    get: () => ids,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    start(id) {
      if (!ids.has(id)) replace(new Set([...ids, id]));
    },
    end(id) {
      if (!ids.has(id)) return;
      const next = new Set(ids);
      next.delete(id);
      replace(next);
    },
  };
}

export const optimizingSuiteIds = createMarkSet();
export const reviewingSuiteIds = createMarkSet();

export const EMPTY_MARKS: ReadonlySet<string> = new Set();
