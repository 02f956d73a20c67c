// Editors that hold typed text not yet written (an autosave timer, a debounced
// field) register a flush here while they are mounted. Closing the window, a
// reload or leaving the page runs every flush first, so nothing typed is lost.
// A flush with nothing pending must return at once: a close with nothing to
// write stays fast.
export type PendingFlush = () => Promise<unknown> | void;

const flushes = new Set<PendingFlush>();

export interface PendingWriteOptions {
  // The flush tells when it holds something (`holding` on the registration);
  // until then it counts as holding nothing. Without this a registered flush
  // counts as holding for as long as it is registered.
  reportsHolding?: boolean;
}

// Calling it unregisters the flush.
export interface PendingWriteRegistration {
  (): void;
  holding(holds: boolean): void;
}

export function registerPendingWrite(flush: PendingFlush, options: PendingWriteOptions = {}): PendingWriteRegistration {
  const token = {};
  flushes.add(flush);
  const registration = () => {
    flushes.delete(flush);
    setHolding(token, false);
  };
  registration.holding = (holds: boolean) => {
    if (flushes.has(flush)) setHolding(token, holds);
  };
  if (!options.reportsHolding) setHolding(token, true);
  return registration;
}

// Whether anything is held or under way, told only when it changes. The host
// closes the window without waiting for a page that holds nothing, so a write
// is told at once; its end is told a little later, so a run of writes costs
// one message each way.
export type PendingListener = (pending: boolean) => void;

const SETTLED_DELAY_MS = 50;
const holders = new Set<object>();
const listeners = new Set<PendingListener>();
let told = false;
let settledTimer: ReturnType<typeof setTimeout> | undefined;

export function hasPendingWrites(): boolean {
  return holders.size > 0;
}

export function onPendingWritesChange(listener: PendingListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

function tell(pending: boolean): void {
  if (told === pending) return;
  told = pending;
  for (const listener of listeners) listener(pending);
}

function setHolding(token: object, holds: boolean): void {
  if (holds) holders.add(token);
  else holders.delete(token);
  if (holders.size > 0) {
    clearTimeout(settledTimer);
    settledTimer = undefined;
    tell(true);
  } else if (told && settledTimer === undefined) {
    settledTimer = setTimeout(() => {
      settledTimer = undefined;
      if (holders.size === 0) tell(false);
    }, SETTLED_DELAY_MS);
  }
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
