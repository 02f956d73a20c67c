// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { EMPTY_GENERATE_FORM } from "@/lib/generation/types";
import { createGenerateSessionStore, elapsedSecondsSince, useElapsedSeconds } from "./generate-session-store";

describe("generate session store", () => {
  test("start, cancel and stop move the session through its states, notifying with a new record each time", () => {
    let clock = 1_000;
    const store = createGenerateSessionStore(() => clock);
    const seen: unknown[] = [];
    store.subscribe(() => seen.push(store.getSnapshot()));
    const idle = store.getSnapshot();
    expect(idle).toEqual({ form: EMPTY_GENERATE_FORM, isGenerating: false, startedAt: null });
    expect(store.getServerSnapshot()).toBe(idle);

    clock = 5_000;
    const signal = store.startGenerating();
    expect(store.getSnapshot()).toMatchObject({ isGenerating: true, startedAt: 5_000 });
    expect(signal.aborted).toBe(false);

    // Cancelling only aborts: the run that owns the signal ends the session.
    store.cancelGeneration();
    expect(signal.aborted).toBe(true);
    expect(store.getSnapshot()).toMatchObject({ isGenerating: true, startedAt: 5_000 });

    store.stopGenerating();
    expect(store.getSnapshot()).toMatchObject({ isGenerating: false, startedAt: null });
    expect(seen).toHaveLength(2);
    expect(seen[0]).not.toBe(seen[1]);
    expect(seen[0]).not.toBe(idle);
  });

  test("a new run gets a fresh signal that an earlier cancel does not touch; cancel while idle is harmless", () => {
    const store = createGenerateSessionStore();
    store.cancelGeneration();
    const first = store.startGenerating();
    store.cancelGeneration();
    store.stopGenerating();
    store.cancelGeneration();
    const second = store.startGenerating();
    expect(first.aborted).toBe(true);
    expect(second.aborted).toBe(false);
  });

  test("the form survives start and stop, and an unsubscribed listener hears nothing", () => {
    const store = createGenerateSessionStore();
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    const form = { ...EMPTY_GENERATE_FORM, featureName: "Checkout" };
    store.setForm(form);
    store.startGenerating();
    store.stopGenerating();
    expect(store.getSnapshot().form).toBe(form);
    expect(listener).toHaveBeenCalledTimes(3);
    unsubscribe();
    store.setForm(EMPTY_GENERATE_FORM);
    expect(listener).toHaveBeenCalledTimes(3);
  });
});

describe("elapsed seconds", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  test.each([
    ["just started", 0, 0],
    ["a clock behind the start", -2_500, 0],
    ["4.999 s", 4_999, 4],
    ["12 s", 12_000, 12],
  ])("%s", (_case, delta, expected) => {
    expect(elapsedSecondsSince(100_000, 100_000 + delta)).toBe(expected);
  });

  test("counts every second while running, is 0 when idle and restarts for a new start", () => {
    vi.useFakeTimers({ now: 50_000 });
    const { result, rerender } = renderHook(({ startedAt }) => useElapsedSeconds(startedAt), {
      initialProps: { startedAt: 47_000 as number | null },
    });
    act(() => vi.advanceTimersByTime(0));
    expect(result.current).toBe(3);
    act(() => vi.advanceTimersByTime(2_000));
    expect(result.current).toBe(5);

    rerender({ startedAt: null });
    expect(result.current).toBe(0);
    act(() => vi.advanceTimersByTime(3_000));
    expect(result.current).toBe(0);

    rerender({ startedAt: Date.now() });
    expect(result.current).toBe(0);
    act(() => vi.advanceTimersByTime(1_000));
    expect(result.current).toBe(1);
    expect(vi.getTimerCount()).toBe(1);
  });
});
