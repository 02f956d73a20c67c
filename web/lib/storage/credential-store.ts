import { z } from "zod";
import { invoke } from "@/lib/host/bridge";
import { PlainStorageError } from "@/lib/stores/write-failure-text";
import { errorMessage } from "@/lib/error-message";

export interface CredentialStore {
  read(entry: string): Promise<string | null>;
  // An empty secret removes the entry.
  write(entry: string, secret: string): Promise<void>;
}

export interface CredentialCommands {
  read(entry: string): Promise<string | null>;
  write(entry: string, secret: string): Promise<void>;
  remove(entry: string): Promise<void>;
}

// The keyring holds the entry but would not give it: the user dismissed the
// prompt to unlock it. Never the same as an entry that is not there.
export class KeyringLockedError extends PlainStorageError {
  constructor() {
    super("Your keyring is locked: unlock it to use your saved keys");
    this.name = "KeyringLockedError";
  }
}

// No keyring service runs: secrets can be neither read nor kept.
export class NoKeyringError extends PlainStorageError {
  constructor() {
    super("No keyring is available, so API keys and tokens can't be saved. Your other settings are saved.");
    this.name = "NoKeyringError";
  }
}

// The host words these two causes in fixed texts.
function keyringError(error: unknown): unknown {
  const text = errorMessage(error);
  if (text.endsWith(": the keyring is locked")) return new KeyringLockedError();
  if (text.includes(": no keyring is available")) return new NoKeyringError();
  return error;
}

const mapped = <T>(call: Promise<T>): Promise<T> =>
  call.catch((error: unknown) => {
    throw keyringError(error);
  });

export const hostCredentialCommands: CredentialCommands = {
  read: (entry) => mapped(invoke("credential_read", { entry }, { reply: z.string().nullable() })),
  write: (entry, secret) => mapped(invoke("credential_write", { entry, secret }).then(() => undefined)),
  remove: (entry) => mapped(invoke("credential_delete", { entry }).then(() => undefined)),
};

// Calls on one entry run one after another in the order they were made, so a
// burst of writes (one per keystroke) ends with the last value stored and a
// read sees every write made before it. A write that a newer write of the
// same entry has overtaken while it waited is skipped; its caller waits for
// the newer one.
export function createCredentialStore(commands: CredentialCommands = hostCredentialCommands): CredentialStore {
  const tails = new Map<string, Promise<unknown>>();
  const newestWrite = new Map<string, { sequence: number; done: Promise<void> }>();
  let sequence = 0;

  function enqueue<T>(entry: string, run: () => Promise<T>): Promise<T> {
    const previous = tails.get(entry) ?? Promise.resolve();
    const next = previous.then(run, run);
    const tail = next.catch(() => {});
    tails.set(entry, tail);
    void tail.then(() => {
      if (tails.get(entry) === tail) tails.delete(entry);
    });
    return next;
  }

  return {
    read: (entry) => enqueue(entry, () => commands.read(entry)),
    write(entry, secret) {
      const mine = ++sequence;
      const turn = enqueue(entry, async () => {
        if (newestWrite.get(entry)?.sequence !== mine) return false;
        await (secret === "" ? commands.remove(entry) : commands.write(entry, secret));
        return true;
      });
      const done: Promise<void> = turn.then((wrote) => (wrote ? undefined : newestWrite.get(entry)?.done));
      newestWrite.set(entry, { sequence: mine, done });
      return done;
    },
  };
}
