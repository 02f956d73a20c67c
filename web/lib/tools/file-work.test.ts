import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { FileJob } from "./file-generator";

// Stands in for the browser's Worker: records what it is sent and answers
// as the test script says.
class ScriptedWorker {
  static made: ScriptedWorker[] = [];
  static answer: (worker: ScriptedWorker, message: { id: number; job: FileJob }) => void = () => {};
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  sent: { id: number; job: FileJob }[] = [];
  terminated = false;
  constructor() {
    ScriptedWorker.made.push(this);
  }
  postMessage(message: { id: number; job: FileJob }) {
    this.sent.push(message);
    queueMicrotask(() => ScriptedWorker.answer(this, message));
  }
  reply(data: unknown) {
    this.onmessage?.({ data });
  }
  terminate() {
    this.terminated = true;
  }
}

const TEXT_FILE: FileJob = { kind: "file", request: { type: "txt", content: "structured", size: 4_096 } };

describe("file work", () => {
  beforeEach(() => {
    vi.resetModules();
    ScriptedWorker.made = [];
    vi.stubGlobal("Worker", ScriptedWorker);
  });
  afterEach(() => vi.unstubAllGlobals());

  test("passes the worker's progress on, and lets the worker go once it is idle", async () => {
    const { runFileWork } = await import("./file-work");
    const kit = new Blob(["kit"]);
    ScriptedWorker.answer = (worker, { id }) => {
      worker.reply({ id, progress: "Generating empty.txt..." });
      worker.reply({ id, result: kit });
    };
    const progress: string[] = [];
    await expect(runFileWork({ kind: "kit" }, (text) => progress.push(text))).resolves.toBe(kit);
    expect(progress).toEqual(["Generating empty.txt..."]);
    expect(ScriptedWorker.made.map((worker) => worker.terminated)).toEqual([true]);
  });

  test("a failure in the worker rejects with its text", async () => {
    const { runFileWork } = await import("./file-work");
    ScriptedWorker.answer = (worker, { id }) => worker.reply({ id, error: "Max limit is 200.00 MB." });
    await expect(runFileWork({ kind: "boundary", type: "txt", content: "structured", limit: 201 * 1_048_576 })).rejects.toThrow("Max limit is 200.00 MB.");
  });

  // The page's thread then builds the file itself, to the same exact size.
  test.each([
    ["cannot load", (worker: ScriptedWorker) => worker.onerror?.({ preventDefault() {} })],
    ["cannot draw", (worker: ScriptedWorker, id: number) => worker.reply({ id, unsupported: true })],
  ])("a worker that %s leaves the job to the page", async (_, answer) => {
    const { runFileWork } = await import("./file-work");
    ScriptedWorker.answer = (worker, { id }) => answer(worker, id);
    const file = await runFileWork(TEXT_FILE);
    expect(file.sizeBytes).toBe(4_096);
    expect((await file.blob.arrayBuffer()).byteLength).toBe(4_096);
  });

  test("a preloading worker stays for the first file", async () => {
    const { runFileWork, warmFileWorker } = await import("./file-work");
    ScriptedWorker.answer = (worker, { id, job }) => worker.reply({ id, result: job.kind === "preload" ? undefined : new Blob([]) });
    warmFileWorker();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(ScriptedWorker.made[0].terminated).toBe(false);
    await runFileWork({ kind: "kit" });
    expect(ScriptedWorker.made).toHaveLength(1);
    expect(ScriptedWorker.made[0].sent.map(({ job }) => job.kind)).toEqual(["preload", "kit"]);
  });

  test("a tool closed while its worker loads lets the worker go once it has loaded", async () => {
    const { stopFileWorker, warmFileWorker } = await import("./file-work");
    ScriptedWorker.answer = () => {};
    warmFileWorker();
    stopFileWorker();
    const [worker] = ScriptedWorker.made;
    expect(worker.terminated).toBe(false);
    worker.reply({ id: worker.sent[0].id, result: undefined });
    expect(worker.terminated).toBe(true);
  });
});
