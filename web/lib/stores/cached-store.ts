import { toast } from "@/lib/toast";

type Listener = () => void;

export interface CachedStore<T> {
  // Nothing until the first load has finished.
  get(): T | undefined;
  // Replaces the cache and re-renders every user.
  set(next: T): void;
  subscribe(listener: Listener): () => void;
  // Starts the load unless one is under way or done.
  ensureLoaded(): Promise<void>;
  // Forgets the load and loads again; the old cache shows until it is done.
  reload(): Promise<void>;
}

export interface CachedStoreOptions<T> {
  load(): Promise<T>;
  // Reload whenever the page is hidden or shown again, while anyone listens.
  reloadOnVisibilityChange?: boolean;
}

// One module-level cache per kind of record, shared by every component for the
// whole page load.
export function createCachedStore<T>({ load, reloadOnVisibilityChange = false }: CachedStoreOptions<T>): CachedStore<T> {
  let cache: T | undefined;
  let loading: Promise<void> | undefined;
  const listeners = new Set<Listener>();

  const notify = () => {
    for (const listener of [...listeners]) listener();
  };

  const ensureLoaded = (): Promise<void> => {
    if (loading) return loading;
    const mine: Promise<void> = load().then((value) => {
      // A reload started since owns the cache.
      if (loading !== mine) return;
      cache = value;
      notify();
    });
    loading = mine;
    // A failed load stays failed until the next reload; nothing is shown.
    mine.catch(() => {});
    return mine;
  };

  const reload = () => {
    loading = undefined;
    return ensureLoaded();
  };

  const onVisibilityChange = () => {
    void reload().catch(() => {});
  };

  return {
    get: () => cache,
    set(next) {
      cache = next;
      notify();
    },
    subscribe(listener) {
      listeners.add(listener);
      if (reloadOnVisibilityChange && listeners.size === 1 && typeof document !== "undefined")
        document.addEventListener("visibilitychange", onVisibilityChange);
      void ensureLoaded().catch(() => {});
      return () => {
        listeners.delete(listener);
        if (reloadOnVisibilityChange && listeners.size === 0 && typeof document !== "undefined")
          document.removeEventListener("visibilitychange", onVisibilityChange);
      };
    },
    ensureLoaded,
    reload,
  };
}

// Writes of store actions are not awaited by their callers; the cache keeps
// showing the change until the next load, and the user is told it failed.
export function writeInBackground(write: Promise<unknown>): void {
  write.catch((error: unknown) => {
    const reason = error instanceof Error ? error.message : String(error);
    toast.error(`Couldn't save your change: ${reason}`);
  });
}

// Lets an action that found nothing to change keep the cache as it was, so
// no component re-renders for it.
export function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

// A derived view per cache value, so snapshots keep their identity between
// changes.
export function memoView<T, V>(derive: (value: T | undefined) => V): (value: T | undefined) => V {
  let last: { value: T | undefined; view: V } | undefined;
  return (value) => {
    if (!last || last.value !== value) last = { value, view: derive(value) };
    return last.view;
  };
}
