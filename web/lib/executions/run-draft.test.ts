import { describe, expect, test } from "vitest";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import { entry, results } from "./test-fixtures";
import { draftFor, filterCases, nextCaseId, runHistory, withExecution, withStepResult } from "./run-draft";

const cases = makeCases(4).map((testCase, index) => ({ ...testCase, title: ["Login works", "Logout", "Reset PASSWORD", "Sign up"][index] }));
const ids = (list: { id: string }[]) => list.map((testCase) => testCase.id);

describe("the case list", () => {
  test.each([
    { description: "empty text keeps all, in suite order", search: "", shown: ids(cases) },
    { description: "matches titles ignoring case and surrounding space", search: "  password ", shown: [cases[2].id] },
    { description: "matches ids", search: cases[3].id.toLowerCase(), shown: [cases[3].id] },
    { description: "several matches keep suite order", search: "log", shown: [cases[0].id, cases[1].id] },
    { description: "nothing matches", search: "zzz", shown: [] },
  ])("search: $description", ({ search, shown }) => {
    expect(ids(filterCases(cases, search))).toEqual(shown);
  });

  test.each([
    { description: "the next one", shown: cases, selected: cases[1].id, next: cases[2].id },
    { description: "wraps from the last to the first", shown: cases, selected: cases[3].id, next: cases[0].id },
    { description: "the first when the selected one is filtered out", shown: [cases[1], cases[2]], selected: cases[3].id, next: cases[1].id },
    { description: "a single case is its own next", shown: [cases[2]], selected: cases[2].id, next: cases[2].id },
    { description: "none for an empty list", shown: [], selected: cases[0].id, next: null },
  ])("next case: $description", ({ shown, selected, next }) => {
    expect(nextCaseId(shown, selected)).toBe(next);
  });
});

test("a draft starts from the stored entry, or empty; a case id like 'constructor' reads no prototype", () => {
  const run = makeRun({ results: results({ "TC-1": "fail" }) });
  expect(draftFor(run, "TC-1")).toBe(run.results["TC-1"]);
  for (const id of ["TC-2", "constructor"]) {
    expect(draftFor(run, id)).toEqual({ testCaseId: id, result: "no_run", actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: null });
  }
  const stored = withExecution(run, entry("TC-2", "pass"));
  expect(Object.keys(stored.results)).toEqual(["TC-1", "TC-2"]);
  expect(stored.results["TC-1"]).toBe(run.results["TC-1"]);
});

test("step results replace their index, stay sorted, and keep an emptied step", () => {
  let steps = withStepResult([], 2, "third");
  steps = withStepResult(steps, 0, "first");
  steps = withStepResult(steps, 2, "");
  expect(steps).toEqual([
    { stepIndex: 0, actual: "first" },
    { stepIndex: 2, actual: "" },
  ]);
});

test("history holds the suite's other runs with an entry for the case, newest start first", () => {
  const current = makeRun({ id: "now", suiteId: "s1", startedAt: "2026-03-01T00:00:00.000Z", results: results({ "TC-1": "pass" }) });
  const runs = [
    current,
    makeRun({ id: "old", suiteId: "s1", startedAt: "2026-01-01T00:00:00.000Z", results: results({ "TC-1": "fail" }) }),
    makeRun({ id: "newer", suiteId: "s1", startedAt: "2026-02-01T00:00:00.000Z", deletedAt: "2026-02-02T00:00:00.000Z", results: results({ "TC-1": "blocked" }) }),
    makeRun({ id: "other-case", suiteId: "s1", startedAt: "2026-02-15T00:00:00.000Z", results: results({ "TC-2": "pass" }) }),
    makeRun({ id: "other-suite", suiteId: "s2", startedAt: "2026-02-20T00:00:00.000Z", results: results({ "TC-1": "pass" }) }),
  ];
  expect(runHistory(runs, current, "TC-1").map(({ run, execution }) => [run.id, execution.result])).toEqual([
    ["newer", "blocked"],
    ["old", "fail"],
  ]);
});
