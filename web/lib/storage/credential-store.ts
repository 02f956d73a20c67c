import { z } from "zod";
import { invoke } from "@/lib/host/bridge";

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

export const hostCredentialCommands: CredentialCommands = {
  read: (entry) => invoke("credential_read", { entry }, { reply: z.string().nullable() }),
  write: (entry, secret) => invoke("credential_write", { entry, secret }).then(() => undefined),
  remove: (entry) => invoke("credential_delete", { entry }).then(() => undefined),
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
