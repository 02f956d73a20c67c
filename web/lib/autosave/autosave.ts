import { createStore, type Listener } from "@/lib/stores/store";

// What an editor shows about the text typed in the record it has open.
export type AutosaveState =
  | { status: "idle" }
  // Typed, waiting for the delay to run out.
  | { status: "pending"; key: string }
  | { status: "saving"; key: string }
  | { status: "saved"; key: string; at: Date }
  // The write did not land: the text is still held and written again by the
  // next change, a retry or a flush.
  | { status: "failed"; key: string; error: unknown };

// Resolves true (or nothing) once the write has landed; false or a rejection
// when it did not.
export type AutosaveWrite<V> = (key: string, value: V) => Promise<boolean | void>;

export interface Autosave<V> {
  // The same object until the state changes.
  getState(): AutosaveState;
  subscribe(listener: Listener): () => void;
  // Holds the value typed in record `key` and restarts the delay. A value
  // still held for another record is written first, to that record.
  change(key: string, value: V): void;
  // Writes what is held now and waits for every write under way. With
  // nothing held and nothing under way it resolves at once.
  flush(): Promise<void>;
  // Writes a held value again now (the Retry of a failed save).
  retry(): Promise<void>;
  // Writes this value now, held or not (an explicit save).
  saveNow(key: string, value: V): Promise<void>;
  // Drops what is held for `key` unwritten: the text is back to what is stored.
  discard(key: string): void;
  // The value typed in `key` that storage does not have yet.
  unsaved(key: string): V | undefined;
  // Stops the timer without writing.
  dispose(): void;
}

export interface AutosaveOptions<V> {
  write: AutosaveWrite<V>;
  delay: number;
}

interface Held<V> {
  key: string;
  value: V;
  // Set once a write of this value has failed.
  failure?: { error: unknown };
}

const IDLE: AutosaveState = Object.freeze({ status: "idle" });
const RESOLVED = Promise.resolve();

export function createAutosave<V>({ write, delay }: AutosaveOptions<V>): Autosave<V> {
  const state = createStore<AutosaveState>(IDLE);
  let held: Held<V> | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let writing: Held<V> | null = null;
  let writes = 0;
  // Writes leave one after another, so an older text never lands last.
  let chain: Promise<void> = RESOLVED;
  let lastSaved: { key: string; at: Date } | null = null;

  const stopTimer = () => {
    clearTimeout(timer);
    timer = undefined;
  };

  const show = () => {
    const next = derive();
    const current = state.get();
    if (sameState(current, next)) return;
    state.set(next);
  };

  const derive = (): AutosaveState => {
    if (held && timer !== undefined) return { status: "pending", key: held.key };
    if (held?.failure && writes === 0) return { status: "failed", key: held.key, error: held.failure.error };
    if (writes > 0 && writing) return { status: "saving", key: writing.key };
    if (held) return { status: "pending", key: held.key };
    if (lastSaved) return { status: "saved", key: lastSaved.key, at: lastSaved.at };
    return IDLE;
  };

  const send = (): Promise<void> => {
    stopTimer();
    const entry = held;
    if (!entry) {
      show();
      return writes > 0 ? chain : RESOLVED;
    }
    held = null;
    writes++;
    const mine = chain.then(async () => {
      writing = entry;
      show();
      let failure: { error: unknown } | undefined;
      try {
        if ((await write(entry.key, entry.value)) === false) failure = { error: undefined };
      } catch (error) {
        failure = { error };
      }
      writes--;
      if (writing === entry) writing = null;
      if (failure) {
        // A newer text carries this one's change; otherwise it stays held.
        if (!held) held = { ...entry, failure };
      } else {
        lastSaved = { key: entry.key, at: new Date() };
      }
      show();
    });
    chain = mine;
    show();
    return mine;
  };

  return {
    getState: state.get,
    subscribe: state.subscribe,
    change(key, value) {
      if (held && held.key !== key) void send();
      held = { key, value };
      stopTimer();
      timer = setTimeout(() => void send(), delay);
      show();
    },
    flush: send,
    retry: send,
    saveNow(key, value) {
      if (held && held.key !== key) void send();
      held = { key, value };
      return send();
    },
    discard(key) {
      if (held?.key !== key) return;
      held = null;
      stopTimer();
      show();
    },
    unsaved: (key) => (held?.key === key ? held.value : writing?.key === key ? writing.value : undefined),
    dispose: stopTimer,
  };
}

function sameState(a: AutosaveState, b: AutosaveState): boolean {
  if (a.status !== b.status) return false;
  if (a.status === "idle" || b.status === "idle") return true;
  if (a.key !== b.key) return false;
  if (a.status === "saved" && b.status === "saved") return a.at === b.at;
  if (a.status === "failed" && b.status === "failed") return a.error === b.error;
  return true;
}
