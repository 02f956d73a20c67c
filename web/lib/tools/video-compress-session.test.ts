import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

type Callbacks = { onStage: (stage: string) => void; onProgress: (fraction: number) => void };
const engine = vi.hoisted(() => ({
  runs: [] as { callbacks: Callbacks; resolve: (value: unknown) => void; reject: (error: unknown) => void }[],
  cancelCompression: vi.fn(),
}));
vi.mock("./video-engine", async (original) => ({
  ...(await original<object>()),
  compressVideo: (_file: File, _level: string, callbacks: Callbacks) =>
    new Promise((resolve, reject) => {
      engine.runs.push({ callbacks, resolve, reject });
    }),
  cancelCompression: engine.cancelCompression,
}));
const toast = vi.hoisted(() => ({ success: vi.fn(), info: vi.fn(), error: vi.fn() }));
vi.mock("@/lib/toast", () => ({ toast }));

const { videoCompressSessionStore: store, progressPercent } = await import("./video-compress-session");

const clip = new File([new Uint8Array(1000)], "bug.mov");
const output = (bytes: number) => ({ blob: new Blob([new Uint8Array(bytes)], { type: "video/mp4" }), originalBytes: 1000, compressedBytes: bytes });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const snapshot = () => store.getSnapshot();

let urls = 0;
beforeEach(() => {
  engine.runs.length = 0;
  engine.cancelCompression.mockClear();
  for (const spy of Object.values(toast)) spy.mockClear();
  URL.createObjectURL = vi.fn(() => `blob:preview-${++urls}`);
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => store.reset());

describe("video compression session", () => {
  test("reports stage and progress, then holds the result with a preview and says so", async () => {
    const seen: string[] = [];
    const unsubscribe = store.subscribe(() => seen.push(`${snapshot().status} ${snapshot().stage} ${snapshot().progress}`));
    store.start(clip, "high");
    expect(snapshot()).toMatchObject({ status: "working", stage: "Starting...", progress: 0, fileName: "bug.mov", level: "high", downloaded: false });
    engine.runs[0].callbacks.onStage("Compressing...");
    engine.runs[0].callbacks.onProgress(0.424);
    engine.runs[0].resolve(output(250));
    await settle();
    unsubscribe();

    expect(seen).toEqual(["working Starting... 0", "working Compressing... 0", "working Compressing... 42", "done Compressing... 42"]);
    expect(snapshot()).toMatchObject({ status: "done", previewUrl: `blob:preview-${urls}`, error: null });
    expect(toast.success).toHaveBeenCalledWith('"bug.mov" compressed: 250 B (75% smaller)');
    store.markDownloaded();
    expect(snapshot().downloaded).toBe(true);
  });

  test("an output that is not smaller says 0% smaller", async () => {
    store.start(clip, "small");
    engine.runs[0].resolve(output(1200));
    await settle();
    expect(toast.success).toHaveBeenCalledWith('"bug.mov" compressed: 1.2 KB (0% smaller)');
  });

  test.each([
    [Number.NaN, 0],
    [-0.3, 0],
    [0.005, 1],
    [0.996, 100],
    [1.8, 100],
  ])("progress %d is stored as %d", (fraction, percent) => {
    expect(progressPercent(fraction)).toBe(percent);
  });

  test.each([
    [new Error("The compression engine hasn't been downloaded yet."), "The compression engine hasn't been downloaded yet."],
    [new Error(""), "Compression failed."],
    ["no error object", "Compression failed."],
  ])("a failure (%o) ends in error with %s", async (failure, text) => {
    store.start(clip, "medium");
    engine.runs[0].reject(failure);
    await settle();
    expect(snapshot()).toMatchObject({ status: "error", error: text, result: null });
    expect(toast.error).toHaveBeenCalledWith(`Failed to compress "bug.mov": ${text}`);
  });

  test("cancel acts only while working; the stopped run ends as cancelled, not as a failure", async () => {
    store.cancel();
    expect(engine.cancelCompression).not.toHaveBeenCalled();
    store.start(clip, "medium");
    store.cancel();
    expect(engine.cancelCompression).toHaveBeenCalledTimes(1);
    engine.runs[0].reject(new Error("Compression cancelled."));
    await settle();
    expect(snapshot()).toMatchObject({ status: "cancelled", error: null });
    expect(toast.info).toHaveBeenCalledWith('Compression of "bug.mov" was cancelled.');
    expect(toast.error).not.toHaveBeenCalled();
    store.cancel();
    expect(engine.cancelCompression).toHaveBeenCalledTimes(1);
  });

  test("a new start revokes the old preview and ignores the older run's reports and outcome", async () => {
    store.start(clip, "medium");
    engine.runs[0].resolve(output(100));
    await settle();
    const firstPreview = snapshot().previewUrl;
    store.markDownloaded();

    store.start(clip, "medium");
    const older = engine.runs[1];
    store.start(new File([new Uint8Array(10)], "second.mp4"), "small");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith(firstPreview);
    expect(snapshot().downloaded).toBe(false);
    older.callbacks.onProgress(0.9);
    older.reject(new Error("late failure"));
    await settle();
    expect(snapshot()).toMatchObject({ status: "working", fileName: "second.mp4", progress: 0, error: null });
    expect(toast.error).not.toHaveBeenCalled();
  });
});
