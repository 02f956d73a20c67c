import { describe, expect, test } from "vitest";
import { createCredentialStore, type CredentialCommands } from "./credential-store";

// Commands that finish only when the test lets them, recording what reached
// the host and keeping the host's state.
function slowHost() {
  const state = new Map<string, string>();
  const log: string[] = [];
  const pending: Array<() => void> = [];
  const later = <T>(work: () => T) =>
    new Promise<T>((resolve) => pending.push(() => resolve(work())));
  const commands: CredentialCommands = {
    read: (entry) => later(() => state.get(entry) ?? null),
    write: (entry, secret) => later(() => void (log.push(`write ${secret}`), state.set(entry, secret))),
    remove: (entry) => later(() => void (log.push("delete"), state.delete(entry))),
  };
  // Lets every command through, in the order they reached the host.
  const drain = async () => {
    for (let i = 0; i < 100; i++) {
      await new Promise((r) => setTimeout(r, 0));
      pending.splice(0).forEach((release) => release());
    }
  };
  return { state, log, commands, drain };
}

describe("the credential store", () => {
  test("a burst of writes to one entry ends with the last value; overtaken writes never reach the host", async () => {
    const host = slowHost();
    const store = createCredentialStore(host.commands);
    const writes = ["s", "sk", "sk-", "sk-1"].map((value) => store.write("u/settings/openai.apiKey", value));
    const read = store.read("u/settings/openai.apiKey");
    await host.drain();
    await Promise.all(writes);
    expect(await read).toBe("sk-1");
    expect(host.state.get("u/settings/openai.apiKey")).toBe("sk-1");
    expect(host.log).toEqual(["write sk-1"]);
  });

  test("an empty value deletes the entry, also when it follows a write", async () => {
    const host = slowHost();
    const store = createCredentialStore(host.commands);
    void store.write("e", "secret");
    const cleared = store.write("e", "");
    await host.drain();
    await cleared;
    expect(host.state.has("e")).toBe(false);
    expect(host.log.at(-1)).toBe("delete");
  });

  test("a write already under way still lands before the newer one, and an overtaken write reports the newer one's failure", async () => {
    const host = slowHost();
    const store = createCredentialStore(host.commands);
    const first = store.write("e", "a");
    await new Promise((r) => setTimeout(r, 0));
    const second = store.write("e", "b");
    await host.drain();
    await Promise.all([first, second]);
    expect(host.log).toEqual(["write a", "write b"]);

    let calls = 0;
    const failing = createCredentialStore({
      read: async () => null,
      write: async () => {
        calls++;
        throw new Error("keyring locked");
      },
      remove: async () => {},
    });
    const writes = ["x", "y", "z"].map((value) => failing.write("e", value));
    for (const write of writes) await expect(write).rejects.toThrow("keyring locked");
    expect(calls).toBe(1);
  });
});
