import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createNotesAutosave } from "./notes-autosave";

describe("notes autosave", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test("typing and waiting 1.2 s saves once; typing on saves 1.2 s after the last keystroke", () => {
    const save = vi.fn();
    const autosave = createNotesAutosave(save);
    autosave.report("a", "<p>S</p>");
    vi.advanceTimersByTime(1_000);
    autosave.report("a", "<p>St</p>");
    vi.advanceTimersByTime(1_199);
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(save.mock.calls).toEqual([["a", "<p>St</p>"]]);
    vi.advanceTimersByTime(5_000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  test("notes typed in one case go to that case, however soon another is edited", () => {
    const save = vi.fn();
    const autosave = createNotesAutosave(save);
    autosave.report("a", "<p>for A</p>");
    vi.advanceTimersByTime(300);
    autosave.report("b", "<p>for B</p>");
    expect(save.mock.calls).toEqual([["a", "<p>for A</p>"]]);
    vi.advanceTimersByTime(1_200);
    expect(save.mock.calls).toEqual([
      ["a", "<p>for A</p>"],
      ["b", "<p>for B</p>"],
    ]);
  });

  test("a flush saves what is pending at once, and only once", () => {
    const save = vi.fn();
    const autosave = createNotesAutosave(save);
    autosave.flush();
    autosave.report("a", "x");
    expect(autosave.pendingCaseId()).toBe("a");
    autosave.flush();
    vi.advanceTimersByTime(2_000);
    expect(save.mock.calls).toEqual([["a", "x"]]);
    expect(autosave.pendingCaseId()).toBeNull();
  });
});
