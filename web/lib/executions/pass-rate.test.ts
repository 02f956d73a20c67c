import { describe, expect, test } from "vitest";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { computeRunCounts } from "./counts";
import { gradedPassRate, overallPassRate, runPassRate } from "./pass-rate";
import { results } from "./test-fixtures";

// One run of a four-case suite, with a result kept for a case (TC-9) that
// has since left the suite.
const SUITE_CASE_IDS = ["TC-1", "TC-2", "TC-3", "TC-4"];
const run = makeRun({
  status: "completed",
  completedAt: "2026-01-02T10:00:00.000Z",
  results: results({ "TC-1": "pass", "TC-2": "fail", "TC-3": "blocked", "TC-4": "na", "TC-9": "pass" }),
});

describe("the three pass rates on one run", () => {
  test("home: passes among every entry with a result (blocked, N/A and gone cases in the divisor) = 2/5", () => {
    expect(overallPassRate([run])).toBe(40);
  });
  test("summary, report and History: passes among pass, fail and blocked of the current cases = 1/3", () => {
    expect(runPassRate(computeRunCounts(SUITE_CASE_IDS, run.results))).toBe(33);
  });
  test("trends: passes among passes and fails of every entry = 2/3", () => {
    expect(gradedPassRate(run)).toBe(67);
  });
});

describe("edge cases of each", () => {
  test.each([
    { description: "pass, fail, blocked and N/A give 25 %", runs: [makeRun({ results: results({ a: "pass", b: "fail", c: "blocked", d: "na" }) })], expected: 25 },
    { description: "only no-run entries give none", runs: [makeRun({ results: results({ a: "no_run" }) })], expected: null },
    { description: "no runs give none", runs: [], expected: null },
    {
      description: "archived and deleted runs are left out",
      runs: [
        makeRun({ id: "live", results: results({ a: "pass" }) }),
        makeRun({ id: "archived", archivedAt: "2026-01-03T00:00:00.000Z", results: results({ a: "fail" }) }),
        makeRun({ id: "deleted", deletedAt: "2026-01-03T00:00:00.000Z", results: results({ a: "fail" }) }),
      ],
      expected: 100,
    },
  ])("home: $description", ({ runs, expected }) => {
    expect(overallPassRate(runs)).toBe(expected);
  });

  test.each([
    { description: "only N/A and no run give none", counts: { pass: 0, fail: 0, blocked: 0, no_run: 3, na: 2 }, expected: null },
    { description: "exactly 80", counts: { pass: 4, fail: 1, blocked: 0, no_run: 9, na: 9 }, expected: 80 },
  ])("summary: $description", ({ counts, expected }) => {
    expect(runPassRate(counts)).toBe(expected);
  });

  test.each([
    { description: "all blocked plots 0", stored: results({ a: "blocked", b: "blocked" }), expected: 0 },
    { description: "no entries plots 0", stored: {}, expected: 0 },
  ])("trends: $description", ({ stored, expected }) => {
    expect(gradedPassRate(makeRun({ results: stored }))).toBe(expected);
  });
});
