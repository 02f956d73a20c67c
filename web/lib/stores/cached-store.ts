import { asError } from "@/lib/error-message";
import { trackPendingWrite } from "@/lib/host/pending-writes";
import { reportFailedWrite } from "./failed-write";
import { createStore, onVisibilityChange, type Listener } from "./store";

export type LoadStatus = "loading" | "ready" | "failed";

// What a page shows: the pulse, the records, or the failure with a retry.
export type CachedState<T> =
  | { status: "loading"; value: undefined; error: undefined }
  | { status: "ready"; value: T; error: undefined }
  | { status: "failed"; value: undefined; error: Error };

export interface CachedStore<T> {
  // The same object until the state changes.
  getState(): CachedState<T>;
  // The records once loaded; undefined while loading or after a failure.
  get(): T | undefined;
  // Shows a change at once. Nothing happens before the records are loaded,
  // and a change that returns the records it was given re-renders no one.
  update(change: (value: T) => T): void;
  // The first subscriber starts the load.
  subscribe(listener: Listener): () => void;
  // Starts the load unless one is under way or done; rejects when it fails.
  ensureLoaded(): Promise<void>;
  // Loads again. The records on screen stay until the new ones are in; after
  // a failure the store shows it is loading again.
  reload(): Promise<void>;
  // A reload for a Retry button: what it meets shows in the state, so it
  // never rejects.
  retry(): void;
  // A reload, if anything has asked for the records yet; otherwise nothing
  // is read.
  reloadIfStarted(): Promise<void>;
  // Runs a write of these records. A failed one is reported to the user and
  // every store sharing the write tracker that has loaded reloads, so the
  // screen shows what is stored, not the change.
  // Resolves true once the write has landed; never rejects.
  write(work: () => Promise<unknown>): Promise<boolean>;
}

export interface CachedStoreOptions<T> {
  load(): Promise<T>;
  // Reload whenever the page is hidden or shown again, while anyone listens.
  reloadOnVisibilityChange?: boolean;
  // Stores that hold views of the same rows share one: a write through any
  // of them makes every one read again what it read meanwhile, and a failed
  // one reloads them all.
  writes?: WriteTracker;
}

// The writes under way to a set of rows, and the stores that show them.
export interface WriteTracker {
  version: number;
  writing: number;
  done: { promise: Promise<void>; resolve: () => void } | undefined;
  readonly members: Set<() => void>;
}

export function createWriteTracker(): WriteTracker {
  return { version: 0, writing: 0, done: undefined, members: new Set() };
}

// Also the state a prerendered page shows.
export const LOADING_STATE: CachedState<never> = Object.freeze({ status: "loading", value: undefined, error: undefined });

// One module-level cache per kind of record, shared by every component for the
// whole page load.
export function createCachedStore<T>({
  load,
  reloadOnVisibilityChange = false,
  writes = createWriteTracker(),
}: CachedStoreOptions<T>): CachedStore<T> {
  const state = createStore<CachedState<T>>(LOADING_STATE, {
    whileObserved: reloadOnVisibilityChange ? () => onVisibilityChange(() => void reload().catch(() => {})) : undefined,
  });
  let loading: Promise<void> | undefined;
  // The tracker's version is bumped by every change and every write: records
  // read while either happened may predate it and are read again.

  const settled = (): Promise<void> => {
    if (!writes.done) {
      let resolve!: () => void;
      const promise = new Promise<void>((done) => (resolve = done));
      writes.done = { promise, resolve };
    }
    return writes.done.promise;
  };

  // Reads only once every write under way has landed, so the rows it reads
  // have them; reads again if anything changed while it read.
  const loadFresh = async (): Promise<T> => {
    for (;;) {
      if (writes.writing > 0) await settled();
      const seen = writes.version;
      const value = await load();
      if (seen === writes.version) return value;
    }
  };

  const ensureLoaded = (): Promise<void> => {
    if (loading) return loading;
    const mine: Promise<void> = loadFresh().then(
      (value) => {
        // A reload started since owns the store.
        if (loading === mine) state.set({ status: "ready", value, error: undefined });
      },
      (reason: unknown) => {
        const error = asError(reason);
        if (loading === mine) state.set({ status: "failed", value: undefined, error });
        throw error;
      },
    );
    loading = mine;
    return mine;
  };

  const reload = (): Promise<void> => {
    loading = undefined;
    if (state.get().status === "failed") state.set(LOADING_STATE);
    return ensureLoaded();
  };

  const reloadIfStarted = (): Promise<void> => (loading ? reload() : Promise.resolve());
  writes.members.add(() => void reloadIfStarted().catch(() => {}));

  return {
    getState: state.get,
    get: () => state.get().value,
    update(change) {
      const current = state.get();
      if (current.status !== "ready") return;
      const next = change(current.value);
      if (next === current.value) return;
      writes.version++;
      state.set({ status: "ready", value: next, error: undefined });
    },
    subscribe(listener) {
      const unsubscribe = state.subscribe(listener);
      void ensureLoaded().catch(() => {});
      return unsubscribe;
    },
    ensureLoaded,
    reload,
    retry: () => void reload().catch(() => {}),
    reloadIfStarted,
    async write(work) {
      writes.version++;
      writes.writing++;
      let failure: { error: unknown } | undefined;
      try {
        // A close or reload waits until the write has landed.
        await trackPendingWrite(Promise.resolve(work()));
      } catch (error) {
        failure = { error };
      } finally {
        if (--writes.writing === 0 && writes.done) {
          writes.done.resolve();
          writes.done = undefined;
        }
      }
      if (!failure) return true;
      reportFailedWrite(failure.error);
      for (const reloadMember of writes.members) reloadMember();
      return false;
    },
  };
}

// Lets an action that found nothing to change keep the records as they were,
// so no component re-renders for it.
export function sameList<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

// A derived view per state, so snapshots keep their identity between changes.
export function memoView<S, V>(derive: (state: S) => V): (state: S) => V {
  let last: { state: S; view: V } | undefined;
  return (state) => {
    if (!last || last.state !== state) last = { state, view: derive(state) };
    return last.view;
  };
}
