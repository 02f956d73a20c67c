import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createAutosave, type AutosaveWrite } from "./autosave";

// A write the test lands or refuses when it chooses.
function controlledWrite() {
  const calls: Array<{ key: string; value: string; land: () => void; refuse: (error?: unknown) => void }> = [];
  const write: AutosaveWrite<string> = (key, value) =>
    new Promise<boolean>((resolve, reject) => {
      calls.push({ key, value, land: () => resolve(true), refuse: (error) => (error === undefined ? resolve(false) : reject(error)) });
    });
  return { write, calls, sent: () => calls.map(({ key, value }) => [key, value]) };
}

const microtasks = () => vi.advanceTimersByTimeAsync(0);

describe("autosave", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("each change restarts the delay; the last value is written once, and saved shows only when it landed", async () => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    autosave.change("a", "S");
    vi.advanceTimersByTime(1_000);
    autosave.change("a", "St");
    vi.advanceTimersByTime(1_199);
    expect(sent()).toEqual([]);
    expect(autosave.getState()).toEqual({ status: "pending", key: "a" });
    await vi.advanceTimersByTimeAsync(1);
    expect(sent()).toEqual([["a", "St"]]);
    expect(autosave.getState()).toEqual({ status: "saving", key: "a" });
    expect(autosave.unsaved("a")).toBe("St");
    calls[0].land();
    await microtasks();
    expect(autosave.getState()).toMatchObject({ status: "saved", key: "a" });
    expect(autosave.unsaved("a")).toBeUndefined();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(calls).toHaveLength(1);
  });

  test("text typed in one record is written to it at once when another is edited", async () => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    autosave.change("a", "for A");
    vi.advanceTimersByTime(300);
    autosave.change("b", "for B");
    await microtasks();
    expect(sent()).toEqual([["a", "for A"]]);
    calls[0].land();
    await vi.advanceTimersByTimeAsync(1_200);
    expect(sent()).toEqual([
      ["a", "for A"],
      ["b", "for B"],
    ]);
  });

  test("writes leave one after another, so an older text never lands last", async () => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    autosave.change("a", "one");
    void autosave.flush();
    await microtasks();
    autosave.change("a", "two");
    void autosave.flush();
    await microtasks();
    expect(sent()).toEqual([["a", "one"]]);
    calls[0].land();
    await microtasks();
    expect(sent()).toEqual([
      ["a", "one"],
      ["a", "two"],
    ]);
  });

  test.each([
    { how: "resolves false (the store told the user)", refuse: (call: { refuse: (error?: unknown) => void }) => call.refuse() },
    { how: "rejects", refuse: (call: { refuse: (error?: unknown) => void }) => call.refuse(new Error("refused")) },
  ])("a write that $how keeps the text, says so, and is written again by the next change or a Retry", async ({ refuse }) => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    autosave.change("a", "typed");
    await vi.advanceTimersByTimeAsync(1_200);
    refuse(calls[0]);
    await microtasks();
    expect(autosave.getState()).toMatchObject({ status: "failed", key: "a" });
    expect(autosave.unsaved("a")).toBe("typed");
    // Nothing is written again on its own.
    await vi.advanceTimersByTimeAsync(10_000);
    expect(calls).toHaveLength(1);

    void autosave.retry();
    await microtasks();
    expect(sent()).toEqual([
      ["a", "typed"],
      ["a", "typed"],
    ]);
    refuse(calls[1]);
    await microtasks();
    expect(autosave.getState().status).toBe("failed");

    autosave.change("a", "typed more");
    expect(autosave.getState()).toEqual({ status: "pending", key: "a" });
    await vi.advanceTimersByTimeAsync(1_200);
    expect(sent()[2]).toEqual(["a", "typed more"]);
    calls[2].land();
    await microtasks();
    expect(autosave.getState()).toMatchObject({ status: "saved", key: "a" });
  });

  test("a flush writes what is held and waits until it landed; with nothing held or under way it resolves at once", async () => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    let idle = false;
    void autosave.flush().then(() => (idle = true));
    await Promise.resolve();
    expect(idle).toBe(true);
    expect(calls).toHaveLength(0);

    autosave.change("a", "x");
    let flushed = false;
    void autosave.flush().then(() => (flushed = true));
    await microtasks();
    expect(sent()).toEqual([["a", "x"]]);
    // A second flush joins the write under way instead of writing again.
    let joined = false;
    void autosave.flush().then(() => (joined = true));
    await microtasks();
    expect([flushed, joined, calls.length]).toEqual([false, false, 1]);
    calls[0].land();
    await microtasks();
    expect([flushed, joined]).toEqual([true, true]);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(calls).toHaveLength(1);
  });

  test("typing back to the stored text leaves nothing to write; an explicit save writes even then", async () => {
    const { write, calls, sent } = controlledWrite();
    const autosave = createAutosave({ write, delay: 1_200 });
    autosave.change("a", "changed");
    autosave.discard("a");
    expect(autosave.getState()).toEqual({ status: "idle" });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(calls).toHaveLength(0);
    void autosave.saveNow("a", "as stored");
    await microtasks();
    expect(sent()).toEqual([["a", "as stored"]]);
  });
});
