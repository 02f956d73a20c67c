// Editors that hold typed text not yet written (an autosave timer, a debounced
// field) register a flush here while they are mounted. Closing the window, a
// reload or leaving the page runs every flush first, so nothing typed is lost.
// A flush with nothing pending must return at once: a close with nothing to
// write stays fast.
export type PendingFlush = () => Promise<unknown> | void;

const flushes = new Set<PendingFlush>();

export function registerPendingWrite(flush: PendingFlush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

// Runs every registered flush and waits for all of them; one failing flush
// does not keep the others from writing. Resolves with the failures.
export async function flushPendingWrites(): Promise<unknown[]> {
  const results = await Promise.allSettled([...flushes].map(async (flush) => flush()));
  return results.flatMap((result) => (result.status === "rejected" ? [result.reason] : []));
}

// A write already under way: closing or reloading waits until it has settled.
export function trackPendingWrite<T>(write: Promise<T>): Promise<T> {
  const settled = write.then(
    () => {},
    () => {},
  );
  const unregister = registerPendingWrite(() => settled);
  void settled.then(unregister);
  return write;
}
