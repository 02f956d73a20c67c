// @vitest-environment happy-dom
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { flushPendingWrites } from "@/lib/host/pending-writes";
import { reloadUserStores } from "@/lib/stores/reload-user-stores";
import { completeSettings, DEFAULT_SETTINGS, type AppSettings } from "./settings";
import { loadSettings, reloadSettings, resetSettingsStoreForTests, updateSettings } from "./settings-store";
import { useSettings } from "./use-settings";

const storage = vi.hoisted(() => ({
  reads: [] as Array<{ resolve: (value: unknown) => void; reject: (reason: unknown) => void }>,
  written: [] as unknown[],
  failWrites: false,
  gate: null as Promise<void> | null,
}));
vi.mock("@/lib/stores/storage", () => ({
  getStorageProvider: () => ({
    getSettings: () => new Promise((resolve, reject) => storage.reads.push({ resolve, reject })),
    setSettings: async (settings: unknown) => {
      storage.written.push(settings);
      if (storage.gate) await storage.gate;
      if (storage.failWrites) throw new Error("database or disk is full");
    },
  }),
}));
const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const OLLAMA_ACTIVE: AppSettings = { ...DEFAULT_SETTINGS, activeProvider: "ollama" };

beforeEach(() => {
  resetSettingsStoreForTests();
  storage.reads = [];
  storage.written = [];
  storage.failWrites = false;
  storage.gate = null;
  toastError.mockClear();
});

describe("completing stored records", () => {
  test.each([
    ["nothing stored", null, DEFAULT_SETTINGS],
    ["a record without a provider", { activeProvider: "gemini", anthropic: { apiKey: "k", model: "m" } }, { ...DEFAULT_SETTINGS, activeProvider: "gemini", anthropic: { apiKey: "k", model: "m" } }],
    ["a provider missing one field", { openai: { apiKey: "sk" } }, { ...DEFAULT_SETTINGS, openai: { apiKey: "sk", model: "gpt-4o" } }],
    ["an unknown active provider", { activeProvider: "mistral" }, DEFAULT_SETTINGS],
    ["fields of the wrong type", { ollama: { host: 11434, model: null } }, DEFAULT_SETTINGS],
    ["an empty host kept as typed", { ollama: { host: "", model: "x" } }, { ...DEFAULT_SETTINGS, ollama: { host: "", model: "x" } }],
  ])("%s", (_what, stored, expected) => {
    expect(completeSettings(stored)).toEqual(expected);
  });
});

describe("useSettings", () => {
  test("gives the defaults unloaded, then the stored record completed", async () => {
    const { result } = renderHook(() => useSettings());
    expect(result.current).toMatchObject({ settings: DEFAULT_SETTINGS, loaded: false });
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    act(() => storage.reads[0]!.resolve({ activeProvider: "openai", openai: { apiKey: "sk-1", model: "gpt-4o-mini" } }));
    await waitFor(() => expect(result.current.loaded).toBe(true));
    expect(result.current.settings).toEqual({ ...DEFAULT_SETTINGS, activeProvider: "openai", openai: { apiKey: "sk-1", model: "gpt-4o-mini" } });
  });

  test("mounts join one load", async () => {
    renderHook(() => [useSettings(), useSettings()]);
    void loadSettings();
    await waitFor(() => expect(storage.reads).toHaveLength(1));
  });

  test("a failed load shows its error and writes nothing; a retry reads again", async () => {
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    await act(async () => storage.reads[0]!.reject(new Error("database locked")));
    expect(result.current).toMatchObject({ loaded: false, status: "failed", error: new Error("database locked") });
    // An edit made from the defaults on screen would put them over the record.
    act(() => result.current.updateSettings(OLLAMA_ACTIVE));
    expect(storage.written).toEqual([]);
    act(() => result.current.retry());
    expect(result.current.status).toBe("loading");
    expect(storage.reads).toHaveLength(2);
    act(() => storage.reads[1]!.resolve(OLLAMA_ACTIVE));
    await waitFor(() => expect(result.current.loaded).toBe(true));
    expect(result.current.settings).toEqual(OLLAMA_ACTIVE);
  });

  test("a change of the page's visibility reads the record again while mounted", async () => {
    const { result, unmount } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    act(() => storage.reads[0]!.resolve(DEFAULT_SETTINGS));
    await waitFor(() => expect(result.current.loaded).toBe(true));
    document.dispatchEvent(new Event("visibilitychange"));
    expect(storage.reads).toHaveLength(2);
    act(() => storage.reads[1]!.resolve(OLLAMA_ACTIVE));
    await waitFor(() => expect(result.current.settings.activeProvider).toBe("ollama"));
    unmount();
    document.dispatchEvent(new Event("visibilitychange"));
    expect(storage.reads).toHaveLength(2);
  });
});

describe("updates and reloads", () => {
  test("each update writes the whole record, in the order of the edits", async () => {
    void loadSettings();
    storage.reads[0]!.resolve(DEFAULT_SETTINGS);
    await loadSettings();
    const first = { ...DEFAULT_SETTINGS, openai: { apiKey: "s", model: "gpt-4o" } };
    const second = { ...DEFAULT_SETTINGS, openai: { apiKey: "sk", model: "gpt-4o" } };
    updateSettings(first);
    updateSettings(second);
    expect(storage.written).toEqual([first, second]);
  });

  test("a close waits for a write under way", async () => {
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    act(() => storage.reads[0]!.resolve(DEFAULT_SETTINGS));
    await waitFor(() => expect(result.current.loaded).toBe(true));
    let release!: () => void;
    storage.gate = new Promise<void>((resolve) => (release = resolve));
    act(() => updateSettings(OLLAMA_ACTIVE));
    let flushed = false;
    void flushPendingWrites().then(() => (flushed = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(flushed).toBe(false);
    release();
    await waitFor(() => expect(flushed).toBe(true));
  });

  test("a failed save is reported and the stored record is read and shown again", async () => {
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    act(() => storage.reads[0]!.resolve(DEFAULT_SETTINGS));
    await waitFor(() => expect(result.current.loaded).toBe(true));
    storage.failWrites = true;
    act(() => updateSettings(OLLAMA_ACTIVE));
    expect(result.current.settings.activeProvider).toBe("ollama");
    await waitFor(() => expect(storage.reads).toHaveLength(2));
    expect(toastError.mock.calls.map((call) => call[0])).toEqual(["Couldn't save your change: database or disk is full"]);
    act(() => storage.reads[1]!.resolve(DEFAULT_SETTINGS));
    await waitFor(() => expect(result.current.settings.activeProvider).toBe("anthropic"));
  });

  test("an edit before the record is loaded writes nothing", async () => {
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    act(() => updateSettings(OLLAMA_ACTIVE));
    expect(storage.written).toEqual([]);
    act(() => storage.reads[0]!.resolve({ ...DEFAULT_SETTINGS, activeProvider: "gemini" }));
    await waitFor(() => expect(result.current.settings.activeProvider).toBe("gemini"));
  });

  test("a change of user reloads, and the previous user's late answer is dropped", async () => {
    const { result } = renderHook(() => useSettings());
    await waitFor(() => expect(storage.reads).toHaveLength(1));
    reloadUserStores();
    expect(storage.reads).toHaveLength(2);
    act(() => storage.reads[1]!.resolve(OLLAMA_ACTIVE));
    await waitFor(() => expect(result.current.settings.activeProvider).toBe("ollama"));
    act(() => storage.reads[0]!.resolve(DEFAULT_SETTINGS));
    await Promise.resolve();
    expect(result.current.settings.activeProvider).toBe("ollama");
  });

  test("reloadSettings reads again even after a finished load", async () => {
    void loadSettings();
    storage.reads[0]!.resolve(DEFAULT_SETTINGS);
    await loadSettings();
    void loadSettings();
    expect(storage.reads).toHaveLength(1);
    void reloadSettings();
    expect(storage.reads).toHaveLength(2);
  });
});
