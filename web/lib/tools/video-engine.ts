import { vendorUrl } from "@/lib/vendor-urls";
import { COMPRESSION_LEVELS, type CompressionLevelId } from "./compression-levels";
import { ENGINE_DOWNLOAD_SIZE_BYTES, ENGINE_PINS, ENGINE_VERSION, type EngineFileName, type EnginePins } from "./video-engine-pins";
import { errorMessage } from "@/lib/error-message";

export { formatFileSize, percentReduced } from "@/lib/format";
export { COMPRESSION_LEVELS, DEFAULT_COMPRESSION_LEVEL } from "./compression-levels";
export { ENGINE_DOWNLOAD_SIZE_BYTES } from "./video-engine-pins";

export const ACCEPTED_EXTENSIONS = [".mp4", ".mov", ".avi", ".mkv"] as const;

export const ENGINE_CACHE_NAME = `tevarion-ffmpeg-core-${ENGINE_VERSION}`;

export const NOT_DOWNLOADED = "The compression engine hasn't been downloaded yet.";
export const COMPRESSION_FAILED = "Compression failed.";
export const CANNOT_VERIFY = "The compression engine can't be verified here (no SHA-256 pin or no Web Crypto), so it is not used.";
export const STORED_ENGINE_TAMPERED = "The compression engine doesn't match its pinned SHA-256 digest. Remove it and download it again.";
export const ENGINE_STALLED = "The compression engine stopped responding, so it was stopped. Compress again to start it afresh.";
const CANCELLED = "Compression cancelled.";

// How long the engine may go without a sign of life before it counts as
// stalled. Starting it compiles ~30 MB of WebAssembly in one go, which says
// nothing while it runs; every other step reports at least every log line.
export const ENGINE_START_LIMIT_MS = 120_000;
export const ENGINE_SILENCE_LIMIT_MS = 60_000;

const FILES: readonly EngineFileName[] = ["ffmpeg-core.js", "ffmpeg-core.wasm"];
const FILE_TYPES: Record<EngineFileName, string> = { "ffmpeg-core.js": "text/javascript", "ffmpeg-core.wasm": "application/wasm" };
const OUTPUT = "output.mp4";

export interface CompressedVideo {
  blob: Blob;
  originalBytes: number;
  compressedBytes: number;
}

export interface CompressCallbacks {
  onStage: (stage: string) => void;
  onProgress: (fraction: number) => void;
}

// What the page side needs of a worker; tests hand in a scripted one.
export interface EngineWorker {
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export interface VideoEngineDeps {
  pins: EnginePins;
  cdnBase: () => string;
  fetch: typeof fetch;
  caches: () => CacheStorage | undefined;
  subtle: () => SubtleCrypto | undefined;
  createWorker: () => EngineWorker;
  compile: (bytes: ArrayBuffer) => Promise<WebAssembly.Module>;
}

// The verified engine, ready for any number of workers: the core's script and
// its WebAssembly compiled once.
interface PreparedEngine {
  core: ArrayBuffer;
  module: WebAssembly.Module;
}

export const engineFileUrl = (cdnBase: string, name: EngineFileName) => `${cdnBase}/@ffmpeg/core@${ENGINE_VERSION}/dist/umd/${name}`;

// The engine's progress is its position over the input's duration: it can be
// NaN (unknown duration), negative or past 1.
export const clampFraction = (value: number) => (Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0);

export function engineArguments(inputName: string, levelId: CompressionLevelId): string[] {
  const level = COMPRESSION_LEVELS.find((candidate) => candidate.id === levelId)!;
  return [
    "-i", inputName,
    "-vf", `scale='min(${level.maxWidth},iw)':-2`,
    "-c:v", "libx264",
    "-preset", "veryfast",
    "-crf", String(level.crf),
    "-c:a", "aac",
    "-b:a", level.audioBitrate,
    "-movflags", "+faststart",
    OUTPUT,
  ]; // prettier-ignore
}

export function engineInputName(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  const extension = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : "";
  return `input.${extension === "" ? "mp4" : extension}`;
}

// Rejects with `message` when `work` has not settled within `limit` ms.
function bounded<T>(work: Promise<T>, limit: number, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), limit);
  });
  return Promise.race([work, expired]).finally(() => clearTimeout(timer));
}

async function sha256Hex(subtle: SubtleCrypto, bytes: ArrayBuffer): Promise<string> {
  const digest = new Uint8Array(await subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// One worker and the requests waiting on it. A worker that stays silent past
// a request's limit is stopped and every waiting request fails, so nothing
// waits on a stalled engine for ever.
class EngineClient {
  private pending = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
  private nextId = 1;
  private watchdog: ReturnType<typeof setTimeout> | null = null;
  private silenceLimit = 0;
  dead = false;
  onProgress: (fraction: number) => void = () => {};

  constructor(private worker: EngineWorker) {
    worker.onmessage = ({ data }) => {
      this.heardFrom();
      if (typeof data?.id !== "number") {
        if (typeof data?.progress === "number") this.onProgress(clampFraction(data.progress));
        return;
      }
      const waiting = this.pending.get(data.id);
      if (!waiting) return;
      this.pending.delete(data.id);
      if (this.pending.size === 0) this.disarm();
      if (data.ok) waiting.resolve(data.value);
      else waiting.reject(new Error(data.message || COMPRESSION_FAILED));
    };
    // An error nothing caught leaves the engine in an unknown state: it is not used again.
    worker.onerror = (event) => {
      event.preventDefault?.();
      this.stop(event.message || COMPRESSION_FAILED);
    };
  }

  call<T>(op: string, payload: Record<string, unknown> = {}, transfer: Transferable[] = [], silenceLimit = ENGINE_SILENCE_LIMIT_MS): Promise<T> {
    if (this.dead) return Promise.reject(new Error(CANCELLED));
    const id = this.nextId++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      this.silenceLimit = silenceLimit;
      this.heardFrom();
      this.worker.postMessage({ id, op, ...payload }, transfer);
    });
  }

  terminate() {
    this.stop(CANCELLED);
  }

  private heardFrom() {
    this.disarm();
    if (this.pending.size > 0) this.watchdog = setTimeout(() => this.stop(ENGINE_STALLED), this.silenceLimit);
  }

  private disarm() {
    if (this.watchdog !== null) clearTimeout(this.watchdog);
    this.watchdog = null;
  }

  private stop(message: string) {
    this.dead = true;
    this.disarm();
    try {
      this.worker.terminate();
    } catch {
      // Already gone.
    }
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const { reject } of waiting) reject(new Error(message));
  }
}

export function createVideoEngine(deps: VideoEngineDeps) {
  const url = (name: EngineFileName) => engineFileUrl(deps.cdnBase(), name);
  // Where the web view has no usable cache storage, the files live here for the page's life.
  let memory: Map<EngineFileName, ArrayBuffer> | null = null;
  let instance: EngineClient | null = null;
  let loading: Promise<EngineClient> | null = null;
  let starting: EngineClient | null = null;
  let prepared: Promise<PreparedEngine> | null = null;
  // Bumped by every stop, so work begun before it never goes on after it.
  let epoch = 0;
  let queue: Promise<unknown> = Promise.resolve();

  // Fails closed: without a well-formed pin for every file and a SHA-256, nothing is fetched or run.
  function verifier(): SubtleCrypto {
    const subtle = deps.subtle();
    if (!subtle || FILES.some((name) => !/^[0-9a-f]{64}$/.test(deps.pins[name] ?? ""))) throw new Error(CANNOT_VERIFY);
    return subtle;
  }

  async function openCache(): Promise<Cache | null> {
    try {
      return (await deps.caches()?.open(ENGINE_CACHE_NAME)) ?? null;
    } catch {
      return null;
    }
  }

  async function download(address: string, signal: AbortSignal, onBytes: (received: number) => void): Promise<ArrayBuffer> {
    const failed = (reason: string) => new Error(`Failed to download ${address} (${reason}).`);
    let response: Response;
    try {
      response = await deps.fetch(address, { signal });
    } catch (error) {
      throw failed(errorMessage(error));
    }
    if (!response.ok || !response.body) throw failed(`HTTP ${response.status}`);
    const reader = response.body.getReader();
    const chunks: Uint8Array[] = [];
    let received = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        received += value.byteLength;
        onBytes(received);
      }
    } catch (error) {
      throw failed(errorMessage(error));
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.byteLength;
    }
    return bytes.buffer;
  }

  async function isEngineDownloaded(): Promise<boolean> {
    if (memory && FILES.every((name) => memory!.has(name))) return true;
    const cache = await openCache();
    if (!cache) return false;
    try {
      const found = await Promise.all(FILES.map((name) => cache.match(url(name))));
      return found.every(Boolean);
    } catch {
      return false;
    }
  }

  async function downloadEngine(onProgress: (fraction: number) => void): Promise<void> {
    const subtle = verifier();
    const cache = await openCache();
    const received = FILES.map(() => 0);
    const controller = new AbortController();
    let files: ArrayBuffer[];
    try {
      files = await Promise.all(
        FILES.map((name, index) =>
          download(url(name), controller.signal, (bytes) => {
            received[index] = bytes;
            onProgress(Math.min(1, (received[0] + received[1]) / ENGINE_DOWNLOAD_SIZE_BYTES));
          }),
        ),
      );
    } finally {
      // One failed: the other is no use any more.
      controller.abort();
    }
    for (const [index, name] of FILES.entries()) {
      if ((await sha256Hex(subtle, files[index])) !== deps.pins[name]) {
        throw new Error(`The download of ${url(name)} doesn't match its pinned SHA-256 digest; nothing was stored.`);
      }
    }
    if (!(cache && (await storeInCache(cache, files)))) memory = new Map(FILES.map((name, index) => [name, files[index]]));
    onProgress(1);
  }

  // False when the cache refuses the entries (some web views refuse some keys).
  async function storeInCache(cache: Cache, files: ArrayBuffer[]): Promise<boolean> {
    try {
      for (const [index, name] of FILES.entries()) {
        await cache.put(url(name), new Response(files[index], { headers: { "content-type": FILE_TYPES[name] } }));
      }
      return true;
    } catch {
      await Promise.allSettled(FILES.map((name) => cache.delete(url(name))));
      return false;
    }
  }

  async function storedBytes(name: EngineFileName, cache: Cache | null): Promise<ArrayBuffer> {
    const kept = memory?.get(name);
    if (kept) return kept;
    const cached = await cache?.match(url(name));
    if (cached) return cached.arrayBuffer();
    return download(url(name), new AbortController().signal, () => {});
  }

  // Hashes and compiles the stored files once for the page's life. A fresh
  // worker (after a cancel or a stall) then only instantiates the module: it
  // never compiles ~30 MB of WebAssembly again beside the one just stopped.
  function prepare(subtle: SubtleCrypto): Promise<PreparedEngine> {
    if (!prepared) {
      const attempt = bounded(
        (async () => {
          const cache = await openCache();
          const stored = await Promise.all(FILES.map((name) => storedBytes(name, cache)));
          for (const [index, name] of FILES.entries()) {
            if ((await sha256Hex(subtle, stored[index])) !== deps.pins[name]) throw new Error(STORED_ENGINE_TAMPERED);
          }
          const module = await deps.compile(stored[1]);
          return { core: stored[0], module };
        })(),
        ENGINE_START_LIMIT_MS,
        ENGINE_STALLED,
      );
      prepared = attempt;
      // A failed preparation is not kept: the next compression tries again.
      attempt.catch(() => {
        if (prepared === attempt) prepared = null;
      });
    }
    return prepared;
  }

  async function loadEngine(started: number): Promise<EngineClient> {
    // Cache storage that never answers must not hold the compression either.
    if (!(await bounded(isEngineDownloaded(), ENGINE_START_LIMIT_MS, ENGINE_STALLED))) throw new Error(NOT_DOWNLOADED);
    const { core, module } = await prepare(verifier());
    if (epoch !== started) throw new Error(CANCELLED);
    const client = new EngineClient(deps.createWorker());
    starting = client;
    // The client gets the verified script and module themselves; it never fetches a file of its own.
    const coreUrl = URL.createObjectURL(new Blob([core], { type: FILE_TYPES["ffmpeg-core.js"] }));
    try {
      await client.call("load", { coreUrl, module }, [], ENGINE_START_LIMIT_MS);
    } catch (error) {
      client.terminate();
      throw error;
    } finally {
      if (starting === client) starting = null;
      URL.revokeObjectURL(coreUrl);
    }
    if (epoch !== started) {
      client.terminate();
      throw new Error(CANCELLED);
    }
    return client;
  }

  function getEngine(): Promise<EngineClient> {
    // A stalled engine was stopped: the next compression starts a fresh one.
    if (instance?.dead) instance = null;
    if (instance) return Promise.resolve(instance);
    if (!loading) {
      const attempt = loadEngine(epoch);
      loading = attempt;
      // A failed load is not kept: the next compression tries again.
      attempt.then(
        (client) => {
          if (loading === attempt) instance = client;
        },
        () => {},
      );
      attempt.finally(() => {
        if (loading === attempt) loading = null;
      }).catch(() => {});
    }
    return loading;
  }

  async function runCompression(file: File, level: CompressionLevelId, callbacks: CompressCallbacks, started: number): Promise<CompressedVideo> {
    const stillCurrent = () => {
      if (epoch !== started) throw new Error(CANCELLED);
    };
    stillCurrent();
    callbacks.onStage("Loading compressor...");
    const engine = await getEngine();
    stillCurrent();
    const input = engineInputName(file.name);
    callbacks.onStage("Reading file...");
    const data = await file.arrayBuffer();
    stillCurrent();
    engine.onProgress = (fraction) => callbacks.onProgress(fraction);
    try {
      await engine.call("writeFile", { path: input, data }, [data]);
      callbacks.onStage("Compressing...");
      const code = await engine.call<number>("exec", { args: engineArguments(input, level) });
      if (code !== 0) throw new Error(COMPRESSION_FAILED);
      callbacks.onStage("Finalizing...");
      const output = await engine.call<ArrayBuffer>("readFile", { path: OUTPUT }).catch(() => {
        throw new Error(COMPRESSION_FAILED);
      });
      if (output.byteLength === 0) throw new Error(COMPRESSION_FAILED);
      const blob = new Blob([output], { type: "video/mp4" });
      return { blob, originalBytes: file.size, compressedBytes: blob.size };
    } finally {
      engine.onProgress = () => {};
      // A stopped engine took its files with it.
      if (instance === engine && !engine.dead) {
        await Promise.allSettled([engine.call("deleteFile", { path: input }), engine.call("deleteFile", { path: OUTPUT })]);
      }
    }
  }

  // One at a time: the engine-side file names are fixed.
  function compressVideo(file: File, level: CompressionLevelId, callbacks: CompressCallbacks): Promise<CompressedVideo> {
    const started = epoch;
    const run = queue.then(() => runCompression(file, level, callbacks, started));
    queue = run.catch(() => {});
    return run;
  }

  function stop() {
    epoch += 1;
    const clients = [instance, starting];
    instance = null;
    loading = null;
    starting = null;
    for (const client of clients) client?.terminate();
  }

  async function uninstallEngine(): Promise<void> {
    stop();
    memory = null;
    prepared = null;
    const cache = await openCache();
    if (cache) await Promise.all(FILES.map((name) => cache.delete(url(name))));
  }

  return { isEngineDownloaded, downloadEngine, uninstallEngine, compressVideo, cancelCompression: stop };
}

export type VideoEngine = ReturnType<typeof createVideoEngine>;

const defaultEngine = createVideoEngine({
  pins: ENGINE_PINS,
  cdnBase: () => vendorUrl("videoEngineCdn"),
  fetch: (...args) => fetch(...args),
  caches: () => (typeof caches === "undefined" ? undefined : caches),
  subtle: () => globalThis.crypto?.subtle,
  createWorker: () => new Worker("/video-engine-worker.js"),
  compile: (bytes) => WebAssembly.compile(bytes),
});

export const { isEngineDownloaded, downloadEngine, uninstallEngine, compressVideo, cancelCompression } = defaultEngine;
