import { describe, expect, test } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionResult, ExecutionRun } from "@/lib/types/execution";
import { results } from "./test-fixtures";
import { computeTestCaseTrends, findFlakyTestsAcrossSuites, flakyTableRows, isLiveCompletedRun, passRatePoints, runPassRate } from "./trends";

const [one, two] = makeCases(2);
let day = 0;
// A completed run of suite s1 started a day after the previous one.
function run(byId: Record<string, ExecutionResult>, overrides: Partial<ExecutionRun> = {}): ExecutionRun {
  day++;
  return makeRun({
    id: `run-${day}`,
    suiteId: "s1",
    status: "completed",
    startedAt: new Date(Date.UTC(2026, 0, day)).toISOString(),
    results: results(byId),
    ...overrides,
  });
}
const sequence = (values: ExecutionResult[]) => values.map((result) => run({ [one.id]: result }));

describe("computeTestCaseTrends", () => {
  test.each([
    ["pass, fail, pass flips twice", ["pass", "fail", "pass"], { graded: 3, passCount: 2, failCount: 1, transitions: 2, lastResult: "pass" }],
    ["pass, pass, fail flips once", ["pass", "pass", "fail"], { graded: 3, passCount: 2, failCount: 1, transitions: 1, lastResult: "fail" }],
    ["a blocked result between two fails adds nothing", ["fail", "blocked", "fail"], { graded: 2, passCount: 0, failCount: 2, transitions: 0, lastResult: "fail" }],
    ["ungraded results skip, they do not break the sequence", ["pass", "na", "no_run", "fail"], { graded: 2, passCount: 1, failCount: 1, transitions: 1, lastResult: "fail" }],
    ["no graded result", ["blocked", "na"], { graded: 0, passCount: 0, failCount: 0, transitions: 0, lastResult: null }],
  ] as [string, ExecutionResult[], object][])("%s", (_, values, expected) => {
    const [trend] = computeTestCaseTrends([one], sequence(values));
    expect(trend).toEqual({ testCase: one, ...expected });
  });

  test("a run without an entry for the case is skipped, and ids never reach the prototype", () => {
    const odd = { ...one, id: "constructor" };
    const trends = computeTestCaseTrends([one, two, odd], [run({ [one.id]: "fail" }), run({ [two.id]: "pass" }), run({ [one.id]: "pass" })]);
    expect(trends.map((trend) => [trend.graded, trend.transitions])).toEqual([[2, 1], [1, 0], [0, 0]]);
  });
});

test.each([
  ["completed", {}, true],
  ["in progress", { status: "in_progress" as const }, false],
  ["archived", { archivedAt: "2026-02-01T00:00:00.000Z" }, false],
  ["deleted", { deletedAt: "2026-02-01T00:00:00.000Z" }, false],
])("isLiveCompletedRun: %s", (_, overrides, expected) => {
  expect(isLiveCompletedRun(run({}, overrides))).toBe(expected);
});

describe("findFlakyTestsAcrossSuites", () => {
  const cases = makeCases(3);
  const s1 = makeSuite({ id: "s1", featureName: "Checkout", testCases: cases });
  const s2 = makeSuite({ id: "s2", featureName: "Login", testCases: makeCases(1) });
  const flips = (suiteId: string, values: ExecutionResult[][]) =>
    values.map((row) => run(Object.fromEntries(row.map((result, index) => [cases[index].id, result])), { suiteId }));

  test("orders by flips, most first; equal counts keep suite then case order", () => {
    const s1Runs = flips("s1", [
      ["pass", "pass", "fail"],
      ["fail", "pass", "pass"],
      ["pass", "fail", "pass"],
      ["fail", "pass", "fail"],
    ]);
    const s2Runs = flips("s2", [["fail"], ["pass"], ["fail"]]);
    const flaky = findFlakyTestsAcrossSuites([s1, s2], [...s2Runs, ...s1Runs].reverse());
    expect(flaky.map((f) => [f.suiteName, f.testCase.id, f.transitions])).toEqual([
      ["Checkout", "TC-001", 3],
      ["Checkout", "TC-002", 2],
      ["Checkout", "TC-003", 2],
      ["Login", "TC-001", 2],
    ]);
  });

  test("runs are taken in start order, so a reopened old run keeps its place", () => {
    const [first, second, third] = flips("s1", [["pass"], ["fail"], ["fail"]]);
    const reopened = { ...first, completedAt: "2026-06-01T00:00:00.000Z" };
    expect(findFlakyTestsAcrossSuites([s1], [second, third, reopened])).toEqual([]);
  });

  test("archiving one of two runs leaves too few to judge", () => {
    const [a, b, c] = flips("s1", [["pass"], ["fail"], ["pass"]]);
    expect(findFlakyTestsAcrossSuites([s1], [a, b, c])).toHaveLength(1);
    expect(findFlakyTestsAcrossSuites([s1], [a, { ...b, archivedAt: "2026-03-01T00:00:00.000Z" }, c])).toEqual([]);
    expect(findFlakyTestsAcrossSuites([s1], [a])).toEqual([]);
  });
});

test("pass rate of a run counts every graded entry, and a run without one plots 0", () => {
  const points = passRatePoints([
    run({ a: "pass", b: "pass", c: "fail", d: "blocked" }),
    run({ a: "blocked", b: "blocked" }),
    run({ a: "pass", b: "fail", c: "fail" }),
  ]);
  expect(points.map((point) => [point.label, point.value])).toEqual([["#1", 67], ["#2", 0], ["#3", 33]]);
  expect(runPassRate(run({}))).toBe(0);
});

test("the flaky table keeps graded cases, by flips then by fails", () => {
  const cases = makeCases(4);
  const trends = computeTestCaseTrends(cases, [
    run({ "TC-001": "pass", "TC-002": "fail", "TC-003": "fail", "TC-004": "blocked" }),
    run({ "TC-001": "fail", "TC-002": "fail", "TC-003": "fail" }),
    run({ "TC-003": "pass" }),
  ]);
  expect(flakyTableRows(trends).map((trend) => trend.testCase.id)).toEqual(["TC-003", "TC-001", "TC-002"]);
});
