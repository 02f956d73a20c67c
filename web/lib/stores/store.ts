// The one way module-level state is shared with components: a value, a way to
// replace it and a subscription, shaped for useSyncExternalStore.

export type Listener = () => void;

export interface Store<T> {
  // The same value (by identity) until the next change, so a snapshot taken
  // twice never re-renders anyone.
  get(): T;
  // A value identical to the current one changes nothing and tells no one.
  set(next: T): void;
  update(change: (current: T) => T): void;
  // Subscribing the same listener twice counts once; the returned call may be
  // made more than once.
  subscribe(listener: Listener): () => void;
}

export interface StoreOptions {
  // Runs when the first listener arrives; what it returns runs when the last
  // one leaves (for work that only matters while someone is watching).
  whileObserved?: () => (() => void) | void;
}

export function createStore<T>(initial: T, { whileObserved }: StoreOptions = {}): Store<T> {
  let value = initial;
  const listeners = new Set<Listener>();
  let stopObserving: (() => void) | void = undefined;

  const set = (next: T) => {
    if (Object.is(next, value)) return;
    value = next;
    // A listener that unsubscribes another while being told must not make
    // the loop skip anyone.
    for (const listener of [...listeners]) listener();
  };

  return {
    get: () => value,
    set,
    update: (change) => set(change(value)),
    subscribe(listener) {
      if (listeners.has(listener)) return () => unsubscribe(listener);
      listeners.add(listener);
      if (listeners.size === 1) stopObserving = whileObserved?.();
      return () => unsubscribe(listener);
    },
  };

  function unsubscribe(listener: Listener) {
    if (!listeners.delete(listener) || listeners.size > 0) return;
    const stop = stopObserving;
    stopObserving = undefined;
    stop?.();
  }
}

// For stores that refresh when the user comes back to the page (another
// window may have changed what is stored meanwhile).
export function onVisibilityChange(handler: () => void): () => void {
  if (typeof document === "undefined") return () => {};
  document.addEventListener("visibilitychange", handler);
  return () => document.removeEventListener("visibilitychange", handler);
}
