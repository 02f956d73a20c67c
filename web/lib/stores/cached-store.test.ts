// @vitest-environment happy-dom
import { beforeEach, describe, expect, test, vi } from "vitest";
import { flushPendingWrites } from "@/lib/host/pending-writes";
import { createCachedStore, type CachedState } from "./cached-store";
import { deferred } from "@/lib/testing/deferred";

const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

// A store whose loads answer when the test says, in the order they were asked.
function scripted() {
  const loads: Array<ReturnType<typeof deferred<string[]>>> = [];
  const store = createCachedStore<string[]>({
    load: () => {
      const load = deferred<string[]>();
      loads.push(load);
      return load.promise;
    },
  });
  const states: Array<CachedState<string[]>["status"]> = [];
  store.subscribe(() => states.push(store.getState().status));
  return { store, loads, states };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => toastError.mockClear());

describe("loading", () => {
  test("loading, then ready with the records; one load however often it is asked for", async () => {
    const { store, loads, states } = scripted();
    expect(store.getState()).toEqual({ status: "loading", value: undefined, error: undefined });
    void store.ensureLoaded();
    expect(loads).toHaveLength(1);
    loads[0].resolve(["a"]);
    await store.ensureLoaded();
    const ready = store.getState();
    expect(ready).toEqual({ status: "ready", value: ["a"], error: undefined });
    expect(store.getState()).toBe(ready);
    expect(states).toEqual(["ready"]);
  });

  test("a failed load shows its error until a retry; the retry shows loading, then the records", async () => {
    const { store, loads, states } = scripted();
    const first = store.ensureLoaded();
    loads[0].reject(new Error("database is locked"));
    await expect(first).rejects.toThrow("database is locked");
    expect(store.getState()).toMatchObject({ status: "failed", error: new Error("database is locked") });
    // Asking again does not load again; only a retry does.
    await expect(store.ensureLoaded()).rejects.toThrow("database is locked");
    expect(loads).toHaveLength(1);

    store.retry();
    expect(store.getState().status).toBe("loading");
    loads[1].resolve(["a"]);
    await flush();
    expect(store.getState()).toMatchObject({ status: "ready", value: ["a"] });
    expect(states).toEqual(["failed", "loading", "ready"]);
    expect(toastError).not.toHaveBeenCalled();
  });

  test("a reload keeps the records on screen until the new ones are in; an older load that answers late is dropped", async () => {
    const { store, loads } = scripted();
    void store.ensureLoaded();
    loads[0].resolve(["old"]);
    await flush();
    const slow = store.reload();
    const fast = store.reload();
    expect(store.get()).toEqual(["old"]);
    loads[2].resolve(["new"]);
    await fast;
    loads[1].resolve(["stale"]);
    await slow;
    expect(store.get()).toEqual(["new"]);
  });

  test("a load that answers while a change is made or a write is under way reads again once the writes have landed", async () => {
    const { store, loads } = scripted();
    void store.ensureLoaded();
    loads[0].resolve(["a"]);
    await flush();

    const write = deferred<void>();
    const reloading = store.reload();
    store.update((list) => [...list, "b"]);
    const writing = store.write(() => write.promise);
    loads[1].resolve(["a"]);
    await flush();
    // Read before the write: not shown, and no new read until it lands.
    expect(store.get()).toEqual(["a", "b"]);
    expect(loads).toHaveLength(2);
    write.resolve();
    expect(await writing).toBe(true);
    await flush();
    expect(loads).toHaveLength(3);
    loads[2].resolve(["a", "b"]);
    await reloading;
    expect(store.get()).toEqual(["a", "b"]);
  });
});

describe("changes and writes", () => {
  test("a change before the records are loaded, or one that gives back the same records, changes nothing", async () => {
    const { store, loads, states } = scripted();
    store.update(() => ["ignored"]);
    void store.ensureLoaded();
    loads[0].resolve(["a"]);
    await flush();
    const ready = store.getState();
    store.update((list) => list);
    expect(store.getState()).toBe(ready);
    expect(states).toEqual(["ready"]);
  });

  test("a failed write is reported once and the store reloads, so the change gives way to what is stored", async () => {
    const { store, loads } = scripted();
    void store.ensureLoaded();
    loads[0].resolve(["a"]);
    await flush();

    store.update((list) => [...list, "unsaved"]);
    const saved = await store.write(() => Promise.reject(new Error("database or disk is full")));
    expect(saved).toBe(false);
    expect(toastError).toHaveBeenCalledTimes(1);
    expect(toastError.mock.calls[0][0]).toBe("Couldn't save your change: database or disk is full");
    // The change stays until the stored records are in.
    expect(store.get()).toEqual(["a", "unsaved"]);
    await flush();
    expect(loads).toHaveLength(2);
    loads[1].resolve(["a"]);
    await flush();
    expect(store.get()).toEqual(["a"]);
  });

  test("a write that throws before it starts is a failed write too; a landed one resolves true and reloads nothing", async () => {
    const { store, loads } = scripted();
    void store.ensureLoaded();
    loads[0].resolve([]);
    await flush();
    expect(await store.write(() => Promise.resolve())).toBe(true);
    expect(
      await store.write(() => {
        throw new Error("The desktop host is not available.");
      }),
    ).toBe(false);
    expect(toastError.mock.calls.map((call) => call[0])).toEqual(["Couldn't save your change: The desktop host is not available."]);
    await flush();
    expect(loads).toHaveLength(2);
  });

  test("a close waits for every write under way, landed or failed, and no longer once it is done", async () => {
    const { store } = scripted();
    const write = deferred<void>();
    const writing = store.write(() => write.promise);
    let flushed = false;
    void flushPendingWrites().then(() => (flushed = true));
    await flush();
    expect(flushed).toBe(false);
    write.reject(new Error("disk I/O error"));
    await flush();
    expect(flushed).toBe(true);
    expect(await writing).toBe(false);
    expect(await flushPendingWrites()).toEqual([]);
  });

  test("failed writes for one reason show as one toast", async () => {
    const { store } = scripted();
    const full = () => Promise.reject(new Error("database or disk is full"));
    await Promise.all([store.write(full), store.write(full)]);
    const ids = toastError.mock.calls.map((call) => (call[1] as { id: string }).id);
    expect(new Set(ids).size).toBe(1);
  });
});

describe("reloading on the page's visibility", () => {
  test("only while someone is subscribed", async () => {
    const load = vi.fn(async () => ["a"]);
    const store = createCachedStore({ load, reloadOnVisibilityChange: true });
    document.dispatchEvent(new Event("visibilitychange"));
    expect(load).not.toHaveBeenCalled();
    const unsubscribe = store.subscribe(() => {});
    await flush();
    document.dispatchEvent(new Event("visibilitychange"));
    await flush();
    expect(load).toHaveBeenCalledTimes(2);
    unsubscribe();
    document.dispatchEvent(new Event("visibilitychange"));
    await flush();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
