import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { RegexOutcome } from "./regex-matches";
import { createRegexRunner, REGEX_TIMEOUT_MESSAGE, workerSource, type MatchingWorker, type MatchRequest } from "./regex-runner";

// A worker that answers only when told to.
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
  answer(outcome: RegexOutcome) {
    this.onmessage?.({ data: outcome });
  }
}

describe("the regex runner", () => {
  let workers: HeldWorker[];
  let results: RegexOutcome[];
  const runner = () =>
    createRegexRunner(() => {
      const worker = new HeldWorker();
      workers.push(worker);
      return worker;
    });

  beforeEach(() => {
    vi.useFakeTimers();
    workers = [];
    results = [];
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  test("a run that overruns one second is stopped with the message", () => {
    const regex = runner();
    regex.run("(a+)+$", "", `${"a".repeat(40)}!`, (outcome) => results.push(outcome));
    vi.advanceTimersByTime(999);
    expect(results).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(results).toEqual([{ ok: false, error: REGEX_TIMEOUT_MESSAGE }]);
    expect(workers[0].terminated).toBe(true);

    // The next run gets a fresh worker.
    regex.run("a", "", "a", (outcome) => results.push(outcome));
    expect(workers).toHaveLength(2);
    workers[1].answer({ ok: true, matches: [] });
    expect(results).toHaveLength(2);
  });

  test("a new request stops a busy worker and only the latest answer counts", () => {
    const regex = runner();
    regex.run("a", "", "slow", (outcome) => results.push(outcome));
    regex.run("b", "", "fast", (outcome) => results.push(outcome));
    expect(workers[0].terminated).toBe(true);
    workers[0].answer({ ok: true, matches: [{ index: 0, text: "stale", groups: [] }] });
    workers[1].answer({ ok: true, matches: [] });
    expect(results).toEqual([{ ok: true, matches: [] }]);
    vi.advanceTimersByTime(5_000);
    expect(results).toHaveLength(1);
  });

  test("an idle worker is reused", () => {
    const regex = runner();
    regex.run("a", "", "a", (outcome) => results.push(outcome));
    workers[0].answer({ ok: true, matches: [] });
    regex.run("b", "", "b", (outcome) => results.push(outcome));
    expect(workers).toHaveLength(1);
    expect(workers[0].requests.map((request) => request.pattern)).toEqual(["a", "b"]);
  });

  test("the worker's source runs on its own", () => {
    const posted: unknown[] = [];
    const self: { onmessage?: (event: { data: MatchRequest }) => void; postMessage: (value: unknown) => void } = {
      postMessage: (value) => posted.push(value),
    };
    new Function("self", workerSource())(self);
    self.onmessage?.({ data: { pattern: "(b)", flags: "", text: "abc", limit: 500 } });
    expect(posted).toEqual([{ ok: true, matches: [{ index: 1, text: "b", groups: ["b"] }] }]);
  });
});
