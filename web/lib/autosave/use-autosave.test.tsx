// @vitest-environment happy-dom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { flushPendingWrites, hasPendingWrites } from "@/lib/host/pending-writes";
import { useAutosave } from "./use-autosave";

describe("useAutosave", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const mount = (write: (key: string, value: string) => Promise<boolean>) =>
    renderHook(({ key }: { key: string | null }) => useAutosave<string>({ key, write, delay: 1_200 }), { initialProps: { key: "a" as string | null } });

  test("leaving the editor, opening another record, or closing the window writes what was typed, to its own record", async () => {
    const write = vi.fn(async () => true);
    const { result, rerender, unmount } = mount(write);

    act(() => result.current.change("a", "typed in a"));
    rerender({ key: "b" });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(write.mock.calls).toEqual([["a", "typed in a"]]);
    // A's state does not show on B.
    expect(result.current.state).toEqual({ status: "idle" });

    act(() => result.current.change("b", "typed in b"));
    await act(() => flushPendingWrites());
    expect(write.mock.calls[1]).toEqual(["b", "typed in b"]);

    act(() => result.current.change("b", "typed last"));
    unmount();
    await vi.advanceTimersByTimeAsync(0);
    expect(write.mock.calls[2]).toEqual(["b", "typed last"]);
    // Once gone, it no longer holds up a close.
    await flushPendingWrites();
    expect(write).toHaveBeenCalledTimes(3);
  });

  test("the page holds a close only while text is typed and not yet stored", async () => {
    let accept = false;
    const write = vi.fn(async () => accept);
    const { result, unmount } = mount(write);
    expect(hasPendingWrites()).toBe(false);
    act(() => result.current.change("a", "typed"));
    expect(hasPendingWrites()).toBe(true);
    // A refused write keeps the text, and so the hold.
    await act(() => vi.advanceTimersByTimeAsync(1_200));
    expect(result.current.state).toMatchObject({ status: "failed" });
    expect(hasPendingWrites()).toBe(true);
    accept = true;
    await act(async () => result.current.retry());
    expect(result.current.state).toMatchObject({ status: "saved" });
    expect(hasPendingWrites()).toBe(false);
    unmount();
  });

  test("a close waits until the write has landed", async () => {
    let land!: () => void;
    const write = vi.fn(() => new Promise<boolean>((resolve) => (land = () => resolve(true))));
    const { result } = mount(write);
    act(() => result.current.change("a", "x"));
    let closed = false;
    void flushPendingWrites().then(() => (closed = true));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(closed).toBe(false);
    await act(async () => land());
    expect(closed).toBe(true);
    expect(result.current.state).toMatchObject({ status: "saved", key: "a" });
  });
});
