// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "./fake-bridge";

// The module installs once per page: each test gets a fresh copy.
async function freshModules() {
  vi.resetModules();
  const closeFlush = await import("./close-flush");
  const pending = await import("./pending-writes");
  return { ...closeFlush, ...pending };
}

function listenedCallback(fake: FakeBridge, event: string): number {
  const call = fake.calls.find((c) => c.cmd === "plugin:event|listen" && c.args.event === event);
  if (!call) throw new Error(`no listener for ${event}`);
  return call.args.handler as number;
}

describe("closing the window", () => {
  let fake: FakeBridge;
  beforeEach(() => {
    fake = installFakeBridge({
      "plugin:event|listen": () => 1,
      "plugin:window|internal_close_flushed": () => null,
      "plugin:window|internal_close_pending": () => null,
    });
  });
  afterEach(() => fake.remove());

  test("answers the host only after every pending write landed, a failing one included", async () => {
    const { installCloseFlush, registerPendingWrite, CLOSE_REQUESTED_EVENT } = await freshModules();
    const order: string[] = [];
    let land!: () => void;
    registerPendingWrite(() => new Promise<void>((resolve) => (land = resolve)).then(() => void order.push("notes")));
    registerPendingWrite(async () => {
      order.push("article");
      throw new Error("disk full");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    installCloseFlush();
    installCloseFlush();
    await vi.waitFor(() => expect(fake.calls.filter((c) => c.cmd === "plugin:event|listen")).toHaveLength(1));

    fake.emit(listenedCallback(fake, CLOSE_REQUESTED_EVENT), { event: CLOSE_REQUESTED_EVENT, id: 1, payload: null });
    await Promise.resolve();
    expect(fake.calls.some((c) => c.cmd === "plugin:window|internal_close_flushed")).toBe(false);
    land();
    await vi.waitFor(() => expect(fake.calls.at(-1)?.cmd).toBe("plugin:window|internal_close_flushed"));
    expect(order).toEqual(["article", "notes"]);
  });

  test.each(["beforeunload", "pagehide"])("%s starts the pending writes at once", async (type) => {
    const { installCloseFlush, registerPendingWrite } = await freshModules();
    const flush = vi.fn();
    registerPendingWrite(flush);
    installCloseFlush();
    window.dispatchEvent(new Event(type));
    expect(flush).toHaveBeenCalledTimes(1);
  });

  test("tells the host whether anything is pending, at once when a write starts and once when all settled", async () => {
    const { installCloseFlush, registerPendingWrite, trackPendingWrite } = await freshModules();
    const told = () =>
      fake.calls.filter((c) => c.cmd === "plugin:window|internal_close_pending").map((c) => c.args.pending);
    installCloseFlush();
    await vi.waitFor(() => expect(told()).toEqual([false]));

    // A flush that reports counts only while it says it holds something.
    const editor = registerPendingWrite(() => {}, { reportsHolding: true });
    expect(told()).toEqual([false]);

    let land!: () => void;
    const write = trackPendingWrite(new Promise<void>((resolve) => (land = resolve)));
    // Before the write's own messages could follow it.
    expect(told()).toEqual([false, true]);
    editor.holding(true);
    const second = trackPendingWrite(Promise.resolve());
    land();
    await Promise.all([write, second]);
    editor.holding(false);
    await vi.waitFor(() => expect(told()).toEqual([false, true, false]));

    // Held text, then the editor goes away while holding it.
    editor.holding(true);
    expect(told()).toEqual([false, true, false, true]);
    editor();
    editor.holding(true);
    await vi.waitFor(() => expect(told()).toEqual([false, true, false, true, false]));

    // A flush that cannot tell counts for as long as it is registered.
    const unregister = registerPendingWrite(() => {});
    expect(told().at(-1)).toBe(true);
    unregister();
    await vi.waitFor(() => expect(told().at(-1)).toBe(false));
  });
});
