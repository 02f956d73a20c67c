// A change of user must make every store read the new user's partition. The
// suites, activity and settings stores register their reloads here; the
// reloads run without being awaited and may finish in any order.
type Reload = () => Promise<unknown> | unknown;

const reloads = new Set<Reload>();

export function registerUserStoreReload(reload: Reload): () => void {
  reloads.add(reload);
  return () => {
    reloads.delete(reload);
  };
}

export function reloadUserStores(): void {
  for (const reload of reloads) {
    try {
      void Promise.resolve(reload()).catch(() => {});
    } catch {
      // One store's failure must not keep the others on the old user's data.
    }
  }
}
