// The page's side of the text worker: JSON formatting, comparing and token
// decoding of big inputs run there, since parsing and printing megabytes holds the page's
// thread long enough to freeze the window. Small inputs stay on the page's
// thread, answered at once.
import { runTextJob, type TextJob, type TextJobReply, type TextJobResult } from "./text-jobs";

// Below this a job takes a few milliseconds: not worth a worker's start.
export const OFF_THREAD_CHARS = 100_000;

export const runsOffThread = (text: string) => text.length >= OFF_THREAD_CHARS;

let worker: Worker | null = null;
let nextId = 1;
type Result = TextJobReply["result"];
const waiting = new Map<number, { job: TextJob; resolve: (result: Result) => void }>();

function textWorker(): Worker {
  if (worker) return worker;
  const started = new Worker(new URL("./text-worker.ts", import.meta.url), { type: "module" });
  started.onmessage = (event: MessageEvent<TextJobReply>) => {
    const pending = waiting.get(event.data.id);
    if (!pending) return;
    waiting.delete(event.data.id);
    pending.resolve(event.data.result);
  };
  // A worker that cannot load still gives answers: the jobs waiting on it run
  // here, slowly but correctly, and the next job starts a new one.
  started.onerror = (event) => {
    event.preventDefault();
    started.terminate();
    if (worker === started) worker = null;
    const jobs = [...waiting.values()];
    waiting.clear();
    for (const { job, resolve } of jobs) resolve(runTextJob(job));
  };
  worker = started;
  return started;
}

export function runInWorker<J extends TextJob>(job: J): Promise<TextJobResult<J>> {
  return new Promise((resolve) => {
    let target: Worker;
    try {
      target = textWorker();
    } catch {
      resolve(runTextJob(job));
      return;
    }
    const id = nextId++;
    waiting.set(id, { job, resolve: resolve as (result: Result) => void });
    target.postMessage({ id, job });
  });
}
