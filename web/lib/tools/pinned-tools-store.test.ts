import { describe, expect, test } from "vitest";
import { createPinnedToolsStore, PINNED_TOOLS_KEY } from "./pinned-tools-store";

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const items = new Map(Object.entries(initial));
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, value),
  };
}

describe("the pinned tools store", () => {
  test.each([
    { what: "a stored array", stored: '["alarm","jwt-decoder"]', expected: ["alarm", "jwt-decoder"] },
    { what: "unparsable text", stored: "[oops", expected: [] },
    { what: "a non-array", stored: '{"alarm":true}', expected: [] },
    { what: "non-text entries", stored: '["alarm",3,null]', expected: ["alarm"] },
    { what: "nothing stored", stored: null, expected: [] },
  ])("load reads $what", ({ stored, expected }) => {
    const store = createPinnedToolsStore(() => memoryStorage(stored === null ? {} : { [PINNED_TOOLS_KEY]: stored }));
    expect(store.getSnapshot()).toEqual([]);
    store.load();
    expect(store.getSnapshot()).toEqual(expected);
  });

  test("a toggle writes at once: existing pins keep their order, a new one goes last, a second toggle unpins", () => {
    const storage = memoryStorage({ [PINNED_TOOLS_KEY]: '["alarm","json-diff"]' });
    const store = createPinnedToolsStore(() => storage);
    let calls = 0;
    store.subscribe(() => calls++);
    store.load();
    store.toggle("bug-report");
    expect(storage.getItem(PINNED_TOOLS_KEY)).toBe('["alarm","json-diff","bug-report"]');
    store.toggle("alarm");
    expect(storage.getItem(PINNED_TOOLS_KEY)).toBe('["json-diff","bug-report"]');
    expect(store.getSnapshot()).toEqual(["json-diff", "bug-report"]);
    expect(calls).toBe(3);
  });

  test("a storage that refuses writes keeps the pin for the page", () => {
    const storage = memoryStorage();
    storage.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    const store = createPinnedToolsStore(() => storage);
    store.toggle("alarm");
    expect(store.getSnapshot()).toEqual(["alarm"]);
  });
});
