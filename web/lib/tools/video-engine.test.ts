import { createHash } from "node:crypto";
import { resolveObjectURL } from "node:buffer";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { startFakeVideoEngineCdn, type FakeVideoEngineCdn } from "../../../tests/fakes/video-engine-cdn.mjs";
import {
  CANNOT_VERIFY,
  COMPRESSION_FAILED,
  createVideoEngine,
  ENGINE_CACHE_NAME,
  ENGINE_SILENCE_LIMIT_MS,
  ENGINE_STALLED,
  ENGINE_START_LIMIT_MS,
  engineArguments,
  engineFileUrl,
  NOT_DOWNLOADED,
  STORED_ENGINE_TAMPERED,
  type EngineWorker,
  type VideoEngineDeps,
} from "./video-engine";
import { ENGINE_DOWNLOAD_SIZE_BYTES, type EngineFileName, type EnginePins } from "./video-engine-pins";

// Small stand-ins for the two engine files, pinned by their real digests.
const FILES: Record<EngineFileName, Uint8Array> = {
  "ffmpeg-core.js": new TextEncoder().encode("var createFFmpegCore = () => {};\n".repeat(40)),
  "ffmpeg-core.wasm": Uint8Array.from({ length: 300_000 }, (_, index) => (index * 7) % 251),
};
const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");
const PINS: EnginePins = { "ffmpeg-core.js": sha256(FILES["ffmpeg-core.js"]), "ffmpeg-core.wasm": sha256(FILES["ffmpeg-core.wasm"]) };

// The cache storage of a web view, as far as the engine uses it.
class MemoryCache {
  entries = new Map<string, { body: ArrayBuffer; type: string | null }>();
  refuse = false;
  stall = false;
  async put(key: string, response: Response) {
    if (this.refuse) throw new TypeError("Request url is not HTTP/HTTPS");
    this.entries.set(key, { body: await response.arrayBuffer(), type: response.headers.get("content-type") });
  }
  async match(key: string) {
    if (this.stall) return new Promise<never>(() => {});
    const entry = this.entries.get(key);
    return entry ? new Response(entry.body.slice(0)) : undefined;
  }
  async delete(key: string) {
    return this.entries.delete(key);
  }
}
const storageOf = (cache: MemoryCache) => ({ open: async (name: string) => (name === ENGINE_CACHE_NAME ? cache : new MemoryCache()) }) as unknown as CacheStorage;

type Step = { id: number; op: string; [key: string]: unknown };
type Script = Partial<Record<string, (step: Step, worker: ScriptedWorker) => unknown>>;

// A worker that answers each step from a script, the way the engine worker does.
class ScriptedWorker implements EngineWorker {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  steps: Step[] = [];
  terminated = false;
  constructor(private script: Script) {}
  postMessage(message: unknown) {
    const step = message as Step;
    this.steps.push(step);
    const handler = this.script[step.op];
    queueMicrotask(async () => {
      if (this.terminated) return;
      try {
        const value = handler ? await handler(step, this) : true;
        if (value !== PENDING) this.emit({ id: step.id, ok: true, value });
      } catch (error) {
        this.emit({ id: step.id, ok: false, message: (error as Error).message });
      }
    });
  }
  emit(data: unknown) {
    if (!this.terminated) this.onmessage?.({ data } as MessageEvent);
  }
  terminate() {
    this.terminated = true;
  }
}
const PENDING = Symbol("never answered");

const OUTPUT = new Uint8Array([0, 0, 0, 24, 102, 116, 121, 112]);
const encoding = (overrides: Script = {}): Script => ({ exec: () => 0, readFile: () => OUTPUT.slice().buffer, ...overrides });

let cdn: FakeVideoEngineCdn;
beforeAll(async () => {
  cdn = await startFakeVideoEngineCdn({ files: FILES });
});
afterAll(() => cdn.close());
beforeEach(() => {
  cdn.requests.length = 0;
  for (const name of Object.keys(FILES) as EngineFileName[]) cdn.breakFile(name);
});

function setUp({
  cache,
  pins = PINS,
  subtle = crypto.subtle as SubtleCrypto | null,
  script = encoding(),
  compileFails = 0,
  compileStalls = 0,
}: { cache?: MemoryCache; pins?: EnginePins; subtle?: SubtleCrypto | null; script?: Script; compileFails?: number; compileStalls?: number } = {}) {
  const workers: ScriptedWorker[] = [];
  const deps: VideoEngineDeps = {
    pins,
    cdnBase: () => cdn.origin,
    fetch: (...args) => fetch(...args),
    caches: () => (cache ? storageOf(cache) : undefined),
    subtle: () => subtle ?? undefined,
    createWorker: () => {
      const worker = new ScriptedWorker(script);
      workers.push(worker);
      return worker;
    },
    // Stands for the compiled module: the bytes it was compiled from.
    compile: async (bytes) => {
      compiled.push(bytes);
      if (compiled.length <= compileFails) throw new Error("WebAssembly.Module doesn't parse");
      if (compiled.length <= compileStalls) return new Promise<never>(() => {});
      return { bytes } as unknown as WebAssembly.Module;
    },
  };
  const compiled: ArrayBuffer[] = [];
  return { engine: createVideoEngine(deps), workers, compiled };
}

const clip = (name = "clip.mp4") => new File([new Uint8Array(4_000)], name, { type: "video/mp4" });
const quiet = { onStage: () => {}, onProgress: () => {} };
const url = (name: EngineFileName) => engineFileUrl(cdn.origin, name);

describe("engine download", () => {
  test("reads both files as streams and reports the share of the whole engine after every chunk", async () => {
    cdn.breakFile("ffmpeg-core.wasm", { chunkBytes: 64 * 1024, chunkDelayMs: 5 });
    const cache = new MemoryCache();
    const { engine } = setUp({ cache });
    expect(await engine.isEngineDownloaded()).toBe(false);
    const fractions: number[] = [];
    await engine.downloadEngine((fraction) => fractions.push(fraction));

    const total = FILES["ffmpeg-core.js"].length + FILES["ffmpeg-core.wasm"].length;
    expect(fractions.length).toBeGreaterThan(5);
    expect(fractions.toSorted((a, b) => a - b)).toEqual(fractions);
    // Measured against the engine's known size, not the bytes served.
    expect(fractions.at(-2)).toBeCloseTo(total / ENGINE_DOWNLOAD_SIZE_BYTES, 10);
    expect(fractions.at(-1)).toBe(1);
    expect([...cache.entries.keys()].sort()).toEqual([url("ffmpeg-core.js"), url("ffmpeg-core.wasm")]);
    expect(cache.entries.get(url("ffmpeg-core.wasm"))?.type).toBe("application/wasm");
    expect(await engine.isEngineDownloaded()).toBe(true);
  });

  test.each([
    { what: "a 404", fault: { status: 404 }, message: () => `Failed to download ${url("ffmpeg-core.wasm")} (HTTP 404).` },
    { what: "a truncated file", fault: { truncateTo: 1000 }, message: () => `The download of ${url("ffmpeg-core.wasm")} doesn't match its pinned SHA-256 digest; nothing was stored.` },
    { what: "one flipped byte", fault: { flipByteAt: 123_456 }, message: () => `The download of ${url("ffmpeg-core.wasm")} doesn't match its pinned SHA-256 digest; nothing was stored.` },
  ])("$what fails the download and stores nothing", async ({ fault, message }) => {
    cdn.breakFile("ffmpeg-core.wasm", fault);
    for (const cache of [new MemoryCache(), undefined]) {
      const { engine } = setUp({ cache });
      await expect(engine.downloadEngine(() => {})).rejects.toThrow(message());
      expect(cache?.entries.size ?? 0).toBe(0);
      expect(await engine.isEngineDownloaded()).toBe(false);
    }
  });

  test.each([
    { what: "a missing pin", pins: { ...PINS, "ffmpeg-core.wasm": "" }, subtle: crypto.subtle },
    { what: "a malformed pin", pins: { ...PINS, "ffmpeg-core.js": "sha256-abc" }, subtle: crypto.subtle },
    { what: "no Web Crypto", pins: PINS, subtle: null },
  ])("fails closed with $what: nothing is fetched, stored or run", async ({ pins, subtle }) => {
    // Files a sound build stored earlier are not run either.
    const cache = new MemoryCache();
    await setUp({ cache }).engine.downloadEngine(() => {});
    cdn.requests.length = 0;
    const { engine, workers } = setUp({ cache, pins, subtle });
    await expect(engine.downloadEngine(() => {})).rejects.toThrow(CANNOT_VERIFY);
    expect(cdn.requests).toEqual([]);
    await expect(engine.compressVideo(clip(), "medium", quiet)).rejects.toThrow(CANNOT_VERIFY);
    expect(workers).toEqual([]);
  });

  test("a cache that refuses the keys leaves no entry and keeps the files in memory", async () => {
    const cache = new MemoryCache();
    cache.refuse = true;
    const { engine, workers } = setUp({ cache });
    await engine.downloadEngine(() => {});
    expect(cache.entries.size).toBe(0);
    expect(await engine.isEngineDownloaded()).toBe(true);
    await engine.compressVideo(clip(), "medium", quiet);
    expect(workers).toHaveLength(1);
    expect(cdn.fileRequests()).toBe(2);
  });
});

describe("engine loading", () => {
  test("a new page loads from the cache with no download: the verified script as a blob URL, the verified wasm compiled", async () => {
    const cache = new MemoryCache();
    await setUp({ cache }).engine.downloadEngine(() => {});
    cdn.requests.length = 0;

    const loaded: Record<string, Uint8Array> = {};
    const { engine, workers, compiled } = setUp({
      cache,
      script: encoding({
        load: async (step) => {
          const address = step.coreUrl as string;
          expect(address.startsWith("blob:")).toBe(true);
          const blob = resolveObjectURL(address)!;
          loaded[`coreUrl ${blob.type}`] = new Uint8Array(await blob.arrayBuffer());
          loaded.module = new Uint8Array((step.module as unknown as { bytes: ArrayBuffer }).bytes);
          return true;
        },
      }),
    });
    expect(await engine.isEngineDownloaded()).toBe(true);
    await engine.compressVideo(clip(), "medium", quiet);
    await engine.compressVideo(clip(), "small", quiet);
    expect(cdn.fileRequests()).toBe(0);
    expect(loaded).toEqual({ "coreUrl text/javascript": FILES["ffmpeg-core.js"], module: FILES["ffmpeg-core.wasm"] });
    // Kept and reused by the second compression.
    expect(workers).toHaveLength(1);
    expect(workers[0].steps.filter((step) => step.op === "load")).toHaveLength(1);
    expect(compiled).toHaveLength(1);
  });

  test("a cached file altered after the download is refused at load, and nothing runs", async () => {
    const cache = new MemoryCache();
    await setUp({ cache }).engine.downloadEngine(() => {});
    const wasm = cache.entries.get(url("ffmpeg-core.wasm"))!;
    new Uint8Array(wasm.body)[10] ^= 1;
    const { engine, workers } = setUp({ cache });
    await expect(engine.compressVideo(clip(), "medium", quiet)).rejects.toThrow(STORED_ENGINE_TAMPERED);
    expect(workers).toEqual([]);
  });

  test("a failed load is not kept: the next compression loads again", async () => {
    let loads = 0;
    const { engine, workers } = setUp({
      script: encoding({
        load: () => {
          loads += 1;
          if (loads === 1) throw new Error("WebAssembly.instantiate(): out of memory");
          return true;
        },
      }),
    });
    await engine.downloadEngine(() => {});
    await expect(engine.compressVideo(clip(), "medium", quiet)).rejects.toThrow("WebAssembly.instantiate(): out of memory");
    await engine.compressVideo(clip(), "medium", quiet);
    expect(workers.map((worker) => worker.terminated)).toEqual([true, false]);
  });

  test("a failed compile is not kept either, and starts no worker", async () => {
    const { engine, workers, compiled } = setUp({ compileFails: 1 });
    await engine.downloadEngine(() => {});
    await expect(engine.compressVideo(clip(), "medium", quiet)).rejects.toThrow("WebAssembly.Module doesn't parse");
    expect(workers).toEqual([]);
    await engine.compressVideo(clip(), "medium", quiet);
    expect(compiled).toHaveLength(2);
    expect(workers).toHaveLength(1);
  });
});

describe("compressVideo", () => {
  test("writes the input, runs the level's arguments, reads the output and deletes both files", async () => {
    const { engine, workers } = setUp();
    await engine.downloadEngine(() => {});
    const stages: string[] = [];
    const result = await engine.compressVideo(clip("Screen CLIP.MOV"), "medium", { onStage: (stage) => stages.push(stage), onProgress: () => {} });

    expect(stages).toEqual(["Loading compressor...", "Reading file...", "Compressing...", "Finalizing..."]);
    expect(result.blob.type).toBe("video/mp4");
    expect([result.originalBytes, result.compressedBytes]).toEqual([4_000, OUTPUT.length]);
    const steps = workers[0].steps.map(({ op, path, args }) => [op, path ?? args ?? null]);
    expect(steps).toEqual([
      ["load", null],
      ["writeFile", "input.mov"],
      ["exec", ["-i", "input.mov", "-vf", "scale='min(1280,iw)':-2", "-c:v", "libx264", "-preset", "veryfast", "-crf", "27", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", "output.mp4"]],
      ["readFile", "output.mp4"],
      ["deleteFile", "input.mov"],
      ["deleteFile", "output.mp4"],
    ]);
  });

  test.each([
    ["small", "scale='min(854,iw)':-2", "32", "96k"],
    ["high", "scale='min(1920,iw)':-2", "22", "160k"],
  ] as const)("level %s scales to %s at CRF %s with %s audio", (level, scale, crf, audio) => {
    const args = engineArguments("input.mp4", level);
    expect([args[3], args[9], args[13]]).toEqual([scale, crf, audio]);
  });

  test.each([
    { what: "a non-zero exit", script: encoding({ exec: () => 1 }), message: COMPRESSION_FAILED },
    { what: "an empty output", script: encoding({ readFile: () => new ArrayBuffer(0) }), message: COMPRESSION_FAILED },
    { what: "no output file", script: encoding({ readFile: () => Promise.reject(new Error("FS error")) }), message: COMPRESSION_FAILED },
    { what: "an engine error", script: encoding({ exec: () => Promise.reject(new Error("RuntimeError: unreachable")) }), message: "RuntimeError: unreachable" },
  ])("$what fails with its text and still deletes the engine-side files", async ({ script, message }) => {
    const { engine, workers } = setUp({ script });
    await engine.downloadEngine(() => {});
    await expect(engine.compressVideo(clip("clip"), "small", quiet)).rejects.toThrow(message);
    const deleted = workers[0].steps.filter((step) => step.op === "deleteFile").map((step) => step.path);
    expect(deleted).toEqual(["input.mp4", "output.mp4"]);
  });

  test("progress reaches the running compression clamped to 0…1, NaN as 0", async () => {
    const reported = [Number.NaN, -0.2, 0.25, 1.7, Number.POSITIVE_INFINITY];
    const { engine } = setUp({
      script: encoding({
        exec: (_step, worker) => {
          for (const progress of reported) worker.emit({ progress });
          return 0;
        },
      }),
    });
    await engine.downloadEngine(() => {});
    const seen: number[] = [];
    await engine.compressVideo(clip(), "medium", { onStage: () => {}, onProgress: (fraction) => seen.push(fraction) });
    expect(seen).toEqual([0, 0, 0.25, 1, 0]);
  });

  test("cancel stops the worker at once; the next compression loads a fresh engine from the module compiled before", async () => {
    let hang = true;
    const { engine, workers, compiled } = setUp({ script: encoding({ exec: () => (hang ? PENDING : 0) }) });
    await engine.downloadEngine(() => {});
    const running = engine.compressVideo(clip(), "medium", quiet);
    await expect.poll(() => workers[0]?.steps.some((step) => step.op === "exec")).toBe(true);
    engine.cancelCompression();
    await expect(running).rejects.toThrow();
    expect(workers[0].terminated).toBe(true);
    // A stopped engine's files went with it: nothing is sent to it afterwards.
    expect(workers[0].steps.map((step) => step.op)).toEqual(["load", "writeFile", "exec"]);

    hang = false;
    await engine.compressVideo(clip(), "medium", quiet);
    expect(workers).toHaveLength(2);
    expect(workers[1].steps[0].module).toBe(workers[0].steps[0].module);
    expect(compiled).toHaveLength(1);
  });

  test("uninstall stops the engine and deletes both cache entries", async () => {
    const cache = new MemoryCache();
    const { engine, workers } = setUp({ cache });
    await engine.downloadEngine(() => {});
    await engine.compressVideo(clip(), "medium", quiet);
    await engine.uninstallEngine();
    expect(workers[0].terminated).toBe(true);
    expect(cache.entries.size).toBe(0);
    expect(await engine.isEngineDownloaded()).toBe(false);
    await expect(engine.compressVideo(clip(), "medium", quiet)).rejects.toThrow(NOT_DOWNLOADED);
  });
});

describe("a stalled engine", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  // Waits, without moving the faked clock, until the worker was sent `op`.
  async function untilSent(workers: ScriptedWorker[], op: string) {
    while (!workers[0]?.steps.some((sent) => sent.op === op)) await new Promise((resolve) => setImmediate(resolve));
  }

  // Each case: the step that goes silent, and how long it may stay so.
  test.each([
    { step: "load", limit: ENGINE_START_LIMIT_MS },
    { step: "writeFile", limit: ENGINE_SILENCE_LIMIT_MS },
    { step: "exec", limit: ENGINE_SILENCE_LIMIT_MS },
  ])("silent in $step: fails within its limit, and the next compression starts a fresh engine", async ({ step, limit }) => {
    let silent = true;
    const { engine, workers } = setUp({ script: encoding({ [step]: () => (silent ? PENDING : step === "exec" ? 0 : true) }) });
    await engine.downloadEngine(() => {});
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const running = engine.compressVideo(clip(), "medium", quiet);
    const outcome = running.then(() => "compressed", (error: Error) => error.message);
    await untilSent(workers, step);
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(workers[0].terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe(ENGINE_STALLED);
    expect(workers[0].terminated).toBe(true);

    silent = false;
    vi.useRealTimers();
    await engine.compressVideo(clip(), "medium", quiet);
    expect(workers).toHaveLength(2);
  });

  test.each([
    { what: "cache storage", stall: (cache: MemoryCache) => (cache.stall = true), mend: (cache: MemoryCache) => (cache.stall = false), compileStalls: 0 },
    { what: "the compile", stall: () => {}, mend: () => {}, compileStalls: 1 },
  ])("$what never answering fails the compression within the start limit, and the next one starts afresh", async ({ stall, mend, compileStalls }) => {
    const cache = new MemoryCache();
    const { engine, workers } = setUp({ cache, compileStalls });
    await engine.downloadEngine(() => {});
    stall(cache);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const outcome = engine.compressVideo(clip(), "medium", quiet).then(() => "compressed", (error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(ENGINE_START_LIMIT_MS);
    expect(await outcome).toBe(ENGINE_STALLED);
    expect(workers).toEqual([]);

    mend(cache);
    vi.useRealTimers();
    await engine.compressVideo(clip(), "medium", quiet);
    expect(workers).toHaveLength(1);
  });

  test("a long step that keeps showing signs of life is not stopped", async () => {
    let finish = () => {};
    const { engine, workers } = setUp({
      script: encoding({
        exec: (_step, worker) =>
          new Promise((resolve) => {
            finish = () => resolve(0);
            worker.emit({ alive: true });
          }),
      }),
    });
    await engine.downloadEngine(() => {});
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const running = engine.compressVideo(clip(), "medium", quiet);
    await untilSent(workers, "exec");
    for (let beat = 0; beat < 5; beat++) {
      await vi.advanceTimersByTimeAsync(ENGINE_SILENCE_LIMIT_MS - 1);
      workers[0].emit({ alive: true });
    }
    expect(workers[0].terminated).toBe(false);
    finish();
    await expect(running).resolves.toMatchObject({ compressedBytes: OUTPUT.length });
  });
});
