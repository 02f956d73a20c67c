// Web mode in Node: its structured clone keeps Blobs, as a browser's IndexedDB does.
import "fake-indexeddb/auto";
import { beforeEach, describe, expect, test } from "vitest";
import { getEvidenceFileStore, resetEvidenceFileStoreForTests } from "./evidence-file-store";

beforeEach(() => resetEvidenceFileStoreForTests());

describe("web file store", () => {
  test("round-trips a Blob with its type, removes it, and reports a missing id", async () => {
    const store = getEvidenceFileStore();
    await store.write("w1", new Blob(["web bytes"], { type: "text/plain" }));
    const blob = await store.read("w1");
    expect(blob.type).toBe("text/plain");
    expect(await blob.text()).toBe("web bytes");
    await store.remove("w1");
    await expect(store.read("w1")).rejects.toThrow("Evidence file not found.");
    await expect(store.remove("never-written")).resolves.toBeUndefined();
  });

  test("the store chosen first stays for the page's life", async () => {
    const first = getEvidenceFileStore();
    (globalThis as { window?: unknown }).window = { __TEVARION__: {} };
    try {
      expect(getEvidenceFileStore()).toBe(first);
    } finally {
      delete (globalThis as { window?: unknown }).window;
    }
  });
});
