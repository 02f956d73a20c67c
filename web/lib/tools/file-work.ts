// The page's side of the file worker. A worker that cannot start, or cannot
// draw a picture, leaves the job to the page's thread, which paces itself.
import { type FileJob, type FileJobResult, type GeneratorDeps, runFileJob } from "./file-generator";
import { renderCanvasImage } from "./file-images";

type Reply = { id: number } & ({ progress: string } | { result: unknown } | { error: string } | { unsupported: true });

interface Pending {
  job: FileJob;
  onProgress: (text: string) => void;
  resolve: (result: unknown) => void;
  reject: (error: Error) => void;
}

const PAGE_DEPS: GeneratorDeps = { renderImage: renderCanvasImage };

let worker: Worker | null = null;
// Whether the worker has built a file, not only loaded its libraries, and
// whether the tool has closed.
let used = false;
let released = false;
let nextId = 1;
const waiting = new Map<number, Pending>();

function runHere({ job, onProgress, resolve, reject }: Pending): void {
  runFileJob(job, PAGE_DEPS, onProgress).then(resolve, reject);
}

// An idle worker is let go: it may still hold the last file's parts until
// its own collector runs, and a new one starts in a moment.
function stopWhenIdle(): void {
  if (waiting.size > 0 || !worker || !(used || released)) return;
  worker.terminate();
  worker = null;
}

function fileWorker(): Worker {
  if (worker) return worker;
  const started = new Worker(new URL("./file-worker.ts", import.meta.url), { type: "module" });
  started.onmessage = (event: MessageEvent<Reply>) => {
    const reply = event.data;
    const pending = waiting.get(reply.id);
    if (!pending) return;
    if ("progress" in reply) return pending.onProgress(reply.progress);
    waiting.delete(reply.id);
    if ("result" in reply) pending.resolve(reply.result);
    else if ("error" in reply) pending.reject(new Error(reply.error));
    else runHere(pending);
    stopWhenIdle();
  };
  started.onerror = (event) => {
    event.preventDefault();
    started.terminate();
    if (worker === started) worker = null;
    const jobs = [...waiting.values()];
    waiting.clear();
    for (const pending of jobs) runHere(pending);
  };
  worker = started;
  used = false;
  return started;
}

export function runFileWork<J extends FileJob>(job: J, onProgress: (text: string) => void = () => {}): Promise<FileJobResult<J>> {
  return new Promise((resolve, reject) => {
    const pending: Pending = { job, onProgress, resolve: resolve as (result: unknown) => void, reject };
    let target: Worker;
    try {
      target = fileWorker();
    } catch {
      runHere(pending);
      return;
    }
    const id = nextId++;
    if (job.kind !== "preload") used = true;
    released = false;
    waiting.set(id, pending);
    target.postMessage({ id, job });
  });
}

// Started when the tool opens, so the first file does not wait for the
// worker to load its libraries.
export function warmFileWorker(): void {
  if (typeof Worker === "undefined") return;
  runFileWork({ kind: "preload" }).catch(() => {});
}

// When the tool closes; a job still running finishes first.
export function stopFileWorker(): void {
  released = true;
  stopWhenIdle();
}
