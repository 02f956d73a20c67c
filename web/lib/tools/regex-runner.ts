import { errorMessage } from "@/lib/error-message";
import { collectRegexMatches, MAX_REGEX_MATCHES, type RegexOutcome } from "./regex-matches";

export const REGEX_TIME_LIMIT_MS = 1_000;
export const REGEX_TIMEOUT_MESSAGE =
  "Matching was stopped after 1 second: this pattern takes too long on this text (it may backtrack without end). Simplify the pattern or shorten the test string.";
export const REGEX_WORKER_FAILED_MESSAGE = "Couldn't run the pattern.";

// The worker says when it begins, then gives its outcome.
export type MatchReply = { kind: "started" } | { kind: "done"; outcome: RegexOutcome };

export interface MatchingWorker {
  postMessage(message: MatchRequest): void;
  terminate(): void;
  onmessage: ((event: { data: MatchReply }) => void) | null;
  onerror: ((event: { preventDefault(): void }) => void) | null;
}

export interface MatchRequest {
  pattern: string;
  flags: string;
  text: string;
  limit: number;
}

let workerUrl: string | null = null;

// The worker is built from the matching function's own source, so it needs no
// separate file in the static export and runs the very code tested in Node.
export function workerSource(): string {
  return [
    `const collect = ${collectRegexMatches.toString()};`,
    `const describe = ${errorMessage.toString()};`,
    "self.onmessage = (event) => {",
    "  const request = event.data;",
    '  self.postMessage({ kind: "started" });',
    '  self.postMessage({ kind: "done", outcome: collect(request.pattern, request.flags, request.text, request.limit, describe) });',
    "};",
  ].join("\n");
}

export function createMatchingWorker(): MatchingWorker {
  workerUrl ??= URL.createObjectURL(new Blob([workerSource()], { type: "text/javascript" }));
  return new Worker(workerUrl) as unknown as MatchingWorker;
}

export interface RegexRunner {
  // Reports the outcome of the latest request only; an earlier one still
  // running is stopped.
  run(pattern: string, flags: string, text: string, onResult: (outcome: RegexOutcome) => void): void;
  dispose(): void;
}

// How late a timer may fire before the page's thread counts as having been
// busy meanwhile.
const LATE_MS = 50;

// A pattern can backtrack for minutes on a short text, and a running regular
// expression cannot be interrupted; so matching happens in a worker that is
// terminated when it overruns the time limit. The limit counts from the
// worker's start, not from the post: handing over a long text and starting
// the worker take time of their own. And a timer that fires late, after the
// page's thread was busy, may have an answer queued behind it: it looks again
// once the thread has been free a moment before calling the pattern a runaway.
export function createRegexRunner(
  createWorker: () => MatchingWorker = createMatchingWorker,
  timeLimit = REGEX_TIME_LIMIT_MS,
  now: () => number = () => performance.now(),
): RegexRunner {
  let worker: MatchingWorker | null = null;
  let busy = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let serial = 0;

  function stopWorker() {
    clearTimeout(timer);
    worker?.terminate();
    worker = null;
    busy = false;
  }

  return {
    run(pattern, flags, text, onResult) {
      if (busy) stopWorker();
      const id = ++serial;
      const finish = (outcome: RegexOutcome, stop: boolean) => {
        if (id !== serial) return;
        if (stop) stopWorker();
        clearTimeout(timer);
        busy = false;
        onResult(outcome);
      };
      const watch = (delay: number) => {
        const due = now() + delay;
        timer = setTimeout(() => {
          if (now() - due > LATE_MS) watch(LATE_MS);
          else finish({ ok: false, error: REGEX_TIMEOUT_MESSAGE }, true);
        }, delay);
      };
      try {
        worker ??= createWorker();
      } catch {
        finish({ ok: false, error: REGEX_WORKER_FAILED_MESSAGE }, true);
        return;
      }
      worker.onmessage = (event) => {
        if (event.data.kind === "started") {
          if (id === serial) watch(timeLimit);
          return;
        }
        finish(event.data.outcome, false);
      };
      worker.onerror = (event) => {
        event.preventDefault();
        finish({ ok: false, error: REGEX_WORKER_FAILED_MESSAGE }, true);
      };
      busy = true;
      worker.postMessage({ pattern, flags, text, limit: MAX_REGEX_MATCHES });
    },
    dispose() {
      serial++;
      stopWorker();
    },
  };
}
