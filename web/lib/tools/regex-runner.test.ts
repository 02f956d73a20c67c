import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { RegexOutcome } from "./regex-matches";
import { createRegexRunner, REGEX_TIMEOUT_MESSAGE, workerSource, type MatchingWorker, type MatchRequest } from "./regex-runner";

// A worker that starts and answers only when told to.
class HeldWorker implements MatchingWorker {
  onmessage: MatchingWorker["onmessage"] = null;
  onerror: MatchingWorker["onerror"] = null;
  requests: MatchRequest[] = [];
  terminated = false;
  postMessage(message: MatchRequest) {
    this.requests.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  start() {
    this.onmessage?.({ data: { kind: "started" } });
  }
  answer(outcome: RegexOutcome) {
    this.onmessage?.({ data: { kind: "done", outcome } });
  }
}

const NONE: RegexOutcome = { ok: true, matches: [] };

describe("the regex runner", () => {
  let workers: HeldWorker[];
  let results: RegexOutcome[];
  // The page's clock, moved apart from the timers to play a busy page thread.
  let clock: number;
  const runner = () =>
    createRegexRunner(
      () => {
        const worker = new HeldWorker();
        workers.push(worker);
        return worker;
      },
      1_000,
      () => clock,
    );
  const advance = (ms: number) => {
    clock += ms;
    vi.advanceTimersByTime(ms);
  };

  beforeEach(() => {
    vi.useFakeTimers();
    workers = [];
    results = [];
    clock = 0;
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  test("a run that overruns one second from the worker's start is stopped with the message", () => {
    const regex = runner();
    regex.run("(a+)+$", "", `${"a".repeat(40)}!`, (outcome) => results.push(outcome));
    // Handing over the text and starting the worker are not counted.
    advance(5_000);
    expect(results).toEqual([]);
    workers[0].start();
    advance(999);
    expect(results).toEqual([]);
    advance(1);
    expect(results).toEqual([{ ok: false, error: REGEX_TIMEOUT_MESSAGE }]);
    expect(workers[0].terminated).toBe(true);

    // The next run gets a fresh worker.
    regex.run("a", "", "a", (outcome) => results.push(outcome));
    expect(workers).toHaveLength(2);
    workers[1].start();
    workers[1].answer(NONE);
    expect(results).toHaveLength(2);
  });

  test("a timer fired late, after a busy page thread, lets a waiting answer through", () => {
    const regex = runner();
    regex.run("a", "", "a", (outcome) => results.push(outcome));
    workers[0].start();
    // The page's thread was held for three seconds; the timer fires on its way out.
    clock += 3_000;
    vi.advanceTimersByTime(1_000);
    expect(results).toEqual([]);
    workers[0].answer(NONE);
    expect(results).toEqual([NONE]);
    expect(workers[0].terminated).toBe(false);
  });

  test("a late timer still stops a worker that gives no answer once the page is free", () => {
    const regex = runner();
    regex.run("(a+)+$", "", "aaaa!", (outcome) => results.push(outcome));
    workers[0].start();
    clock += 3_000;
    vi.advanceTimersByTime(1_000);
    expect(results).toEqual([]);
    advance(50);
    expect(results).toEqual([{ ok: false, error: REGEX_TIMEOUT_MESSAGE }]);
  });

  test("a new request stops a busy worker and only the latest answer counts", () => {
    const regex = runner();
    regex.run("a", "", "slow", (outcome) => results.push(outcome));
    regex.run("b", "", "fast", (outcome) => results.push(outcome));
    expect(workers[0].terminated).toBe(true);
    workers[0].start();
    workers[0].answer({ ok: true, matches: [{ index: 0, text: "stale", groups: [] }] });
    workers[1].start();
    workers[1].answer(NONE);
    expect(results).toEqual([NONE]);
    advance(5_000);
    expect(results).toHaveLength(1);
  });

  test("an idle worker is reused", () => {
    const regex = runner();
    regex.run("a", "", "a", (outcome) => results.push(outcome));
    workers[0].start();
    workers[0].answer(NONE);
    regex.run("b", "", "b", (outcome) => results.push(outcome));
    expect(workers).toHaveLength(1);
    expect(workers[0].requests.map((request) => request.pattern)).toEqual(["a", "b"]);
  });

  test("the worker's source runs on its own, saying first that it started", () => {
    const posted: unknown[] = [];
    const self: { onmessage?: (event: { data: MatchRequest }) => void; postMessage: (value: unknown) => void } = {
      postMessage: (value) => posted.push(value),
    };
    new Function("self", workerSource())(self);
    self.onmessage?.({ data: { pattern: "(b)", flags: "", text: "abc", limit: 500 } });
    self.onmessage?.({ data: { pattern: "(", flags: "", text: "abc", limit: 500 } });
    expect(posted).toEqual([
      { kind: "started" },
      { kind: "done", outcome: { ok: true, matches: [{ index: 1, text: "b", groups: ["b"] }] } },
      { kind: "started" },
      { kind: "done", outcome: { ok: false, error: expect.stringMatching(/^Invalid regular expression/) } },
    ]);
  });
});
