// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { installFakeBridge, type FakeBridge } from "./fake-bridge";
import { getEvidenceFileStore, resetEvidenceFileStoreForTests } from "./evidence-file-store";
import { writeSession, clearSession, localSession } from "@/lib/stores/session-store";

let bridge: FakeBridge | undefined;
beforeEach(() => resetEvidenceFileStoreForTests());
afterEach(() => {
  bridge?.remove();
  bridge = undefined;
  clearSession();
});

// An in-memory data folder behind the fs commands.
function desktop() {
  const files = new Map<string, Uint8Array>();
  const dirs = new Set<string>();
  bridge = installFakeBridge({
    "plugin:fs|exists": ({ path }) => dirs.has(path as string) || files.has(path as string),
    "plugin:fs|mkdir": ({ path }) => void dirs.add(path as string),
    "plugin:fs|write_file": (args, options) => {
      const path = options!.headers!.path!;
      files.set(path, new Uint8Array(args as unknown as ArrayBuffer));
    },
    "plugin:fs|read_file": ({ path }) => {
      const bytes = files.get(path as string);
      if (!bytes) throw new Error(`Couldn't read file ${String(path)}: No such file or directory`);
      return bytes.buffer;
    },
    "plugin:fs|remove": ({ path }) => {
      if (!files.delete(path as string)) throw new Error(`Couldn't remove ${String(path)}: No such file or directory`);
    },
  });
  return { files, dirs, bridge };
}

describe("desktop file store", () => {
  test("write makes the user's folder once and sends the bytes as the call's body", async () => {
    const { files, bridge } = desktop();
    const store = getEvidenceFileStore();
    await store.write("item-1", new Blob(["hello"]));
    await store.write("item-2", new Blob(["again"]));
    expect([...files.keys()]).toEqual(["evidence/local-guest/item-1", "evidence/local-guest/item-2"]);
    const cmds = bridge.calls.map((call) => call.cmd);
    expect(cmds.filter((cmd) => cmd === "plugin:fs|mkdir")).toHaveLength(1);
    const mkdir = bridge.calls.find((call) => call.cmd === "plugin:fs|mkdir")!;
    expect(mkdir.args).toEqual({ path: "evidence/local-guest", options: { baseDir: "AppData", recursive: true } });
    const write = bridge.calls.find((call) => call.cmd === "plugin:fs|write_file")!;
    expect(write.args).toBeInstanceOf(ArrayBuffer);
    expect(write.options).toEqual({
      headers: { path: "evidence/local-guest/item-1", options: JSON.stringify({ baseDir: "AppData" }) },
    });
  });

  test("read gives the bytes back without a type; a missing file fails with the bridge's text", async () => {
    desktop();
    const store = getEvidenceFileStore();
    await store.write("a", new Blob(["bytes"], { type: "image/png" }));
    const blob = await store.read("a");
    expect(blob.type).toBe("");
    expect(await blob.text()).toBe("bytes");
    await expect(store.read("never")).rejects.toThrow("Couldn't read file evidence/local-guest/never: No such file or directory");
  });

  test("the folder follows the signed-in user's key", async () => {
    const { files } = desktop();
    writeSession({ ...localSession(), email: "ann@example.com", provider: "google" });
    await getEvidenceFileStore().write("x", new Blob(["1"]));
    expect([...files.keys()]).toEqual(["evidence/ann@example.com/x"]);
  });

  test("removing a file that is already gone counts as removed", async () => {
    desktop();
    await expect(getEvidenceFileStore().remove("gone")).resolves.toBeUndefined();
  });

  test("a remove that fails while the file is still there rejects", async () => {
    const { files, bridge } = desktop();
    files.set("evidence/local-guest/stuck", new Uint8Array([1]));
    bridge.replies.set("plugin:fs|remove", () => Promise.reject(new Error("Couldn't remove stuck: Permission denied")));
    await expect(getEvidenceFileStore().remove("stuck")).rejects.toThrow("Permission denied");
  });

  test.each([
    ["a path separator", "../config/tevarion.db"],
    ["a slash", "a/b"],
    ["a backslash", "a\\b"],
    ["a dot", "name.png"],
    ["the empty id", ""],
    ["129 characters", "a".repeat(129)],
  ])("an id with %s is refused before anything reaches the host", async (_what, id) => {
    const { bridge } = desktop();
    const store = getEvidenceFileStore();
    await expect(store.write(id, new Blob(["x"]))).rejects.toThrow("Invalid evidence file id");
    await expect(store.read(id)).rejects.toThrow("Invalid evidence file id");
    await expect(store.remove(id)).rejects.toThrow("Invalid evidence file id");
    expect(bridge.calls).toEqual([]);
  });

  test.each([
    ["a slash", "a/b@example.com"],
    ["a backslash", "a\\b"],
    ["two dots", "..@x"],
    ["NUL", "a\0b"],
  ])("a user key with %s is refused", async (_what, email) => {
    const { bridge } = desktop();
    writeSession({ ...localSession(), email, provider: "google" });
    await expect(getEvidenceFileStore().write("ok-id_1", new Blob(["x"]))).rejects.toThrow("Invalid user key");
    expect(bridge.calls).toEqual([]);
  });
});

