import { describe, expect, test } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase, makeCases } from "@/lib/suites/test-fixtures";
import { computeExecutionsHome } from "./home";
import { entry, results } from "./test-fixtures";

const NOW = new Date("2026-03-10T12:00:00.000Z");
const at = (hoursAgo: number) => new Date(NOW.getTime() - hoursAgo * 3_600_000).toISOString();
const checkout = makeSuite({ id: "s1", featureName: "Checkout", testCases: makeCases(3) });
const login = makeSuite({ id: "s2", featureName: "Login", testCases: makeCases(2) });

describe("running runs and the active run", () => {
  test("the run started later is active; the other is listed first among recent runs as running", () => {
    const runs = [
      makeRun({ id: "early", suiteId: "s1", startedAt: at(5) }),
      makeRun({ id: "late", suiteId: "s1", startedAt: at(1) }),
      makeRun({ id: "done", suiteId: "s1", status: "completed", startedAt: at(3), completedAt: at(0.5) }),
    ];
    const home = computeExecutionsHome(runs, [checkout], NOW);
    expect(home.running.map((item) => item.run.id)).toEqual(["late", "early"]);
    expect(home.active?.run.id).toBe("late");
    expect(home.recentRuns.map((item) => [item.run.id, item.badge])).toEqual([
      ["early", "Running"],
      ["done", "Completed"],
    ]);
  });

  test("the active card of a suite without cases shows 0 %, 0 of 0 and no current test", () => {
    const empty = makeSuite({ id: "empty", testCases: [] });
    const { active } = computeExecutionsHome([makeRun({ suiteId: "empty", startedAt: at(1) })], [empty], NOW);
    expect([active?.progress.percent, active?.progress.executed, active?.progress.total, active?.currentTest]).toEqual([0, 0, 0, null]);
  });

  test.each([
    { description: "the first case without a result", stored: results({ "TC-001": "pass", "TC-003": "pass" }), current: "Case TC-002" },
    { description: "the last case once all have results", stored: results({ "TC-001": "pass", "TC-002": "fail", "TC-003": "na" }), current: "Case TC-003" },
  ])("current test: $description", ({ stored, current }) => {
    const { active } = computeExecutionsHome([makeRun({ suiteId: "s1", results: stored })], [checkout], NOW);
    expect(active?.currentTest).toBe(current);
  });

  test("remaining counts blocked, no run and N/A", () => {
    const stored = results({ "TC-001": "pass", "TC-002": "blocked", "TC-003": "na" });
    const { active } = computeExecutionsHome([makeRun({ suiteId: "s1", results: stored })], [checkout], NOW);
    expect([active?.progress.percent, active?.progress.counts.pass, active?.remaining]).toEqual([100, 1, 2]);
  });

  test("a run of a deleted suite shows Unknown suite and counts over no cases", () => {
    const { active } = computeExecutionsHome([makeRun({ suiteId: "gone", results: results({ "TC-001": "fail" }) })], [checkout], NOW);
    expect([active?.suiteName, active?.progress.executed, active?.progress.total, active?.progress.counts.fail]).toEqual([
      "Unknown suite",
      0,
      0,
      0,
    ]);
  });
});

describe("recent runs", () => {
  test("in progress first, then completed with a fail among the current cases, then other completed; newest first within each; five at most", () => {
    const completed = (id: string, completedHoursAgo: number, stored = {}) =>
      makeRun({ id, suiteId: "s1", status: "completed", startedAt: at(48), completedAt: at(completedHoursAgo), results: stored });
    const runs = [
      makeRun({ id: "active", suiteId: "s1", startedAt: at(1) }),
      completed("ok-new", 2),
      completed("failed-old", 10, results({ "TC-001": "fail" })),
      // A fail kept only for a case no longer in the suite is no failure.
      completed("gone-fail", 3, results({ "TC-099": "fail" })),
      completed("failed-new", 4, results({ "TC-002": "fail" })),
      makeRun({ id: "running-old", suiteId: "s1", startedAt: at(30) }),
      completed("ok-old", 20),
      makeRun({ id: "archived", suiteId: "s1", startedAt: at(0.5), archivedAt: at(0.1) }),
    ];
    const home = computeExecutionsHome(runs, [checkout], NOW);
    expect(home.recentRuns.map((item) => `${item.run.id}:${item.badge}`)).toEqual([
      "running-old:Running",
      "failed-new:Failed",
      "failed-old:Failed",
      "ok-new:Completed",
      "gone-fail:Completed",
    ]);
  });
});

describe("figures", () => {
  test("runs this week are live runs started less than seven days ago", () => {
    const runs = [
      makeRun({ id: "a", startedAt: at(24 * 7 - 1) }),
      makeRun({ id: "b", startedAt: at(24 * 7) }),
      makeRun({ id: "c", startedAt: at(1), deletedAt: at(0.5) }),
    ];
    expect(computeExecutionsHome(runs, [checkout], NOW).runsThisWeek).toBe(1);
  });

  test("most failed suite: most fails wins, a tie goes to the suite whose first fail comes first in store order", () => {
    const runs = [
      makeRun({ id: "r1", suiteId: "s2", results: results({ "TC-001": "pass", "TC-002": "fail" }) }),
      makeRun({ id: "r2", suiteId: "s1", results: results({ "TC-001": "fail" }) }),
      makeRun({ id: "r3", suiteId: "s1", results: results({ "TC-002": "fail" }) }),
      makeRun({ id: "r4", suiteId: "s2", results: results({ "TC-001": "fail" }) }),
      // Fails of a suite that is gone count for no suite.
      makeRun({ id: "r5", suiteId: "gone", results: results({ a: "fail", b: "fail", c: "fail" }) }),
    ];
    const { mostFailedSuite } = computeExecutionsHome(runs, [checkout, login], NOW);
    expect([mostFailedSuite?.suite.featureName, mostFailedSuite?.fails]).toEqual(["Login", 2]);
    expect(computeExecutionsHome(runs.slice(1, 3), [checkout, login], NOW).mostFailedSuite?.fails).toBe(2);
    expect(computeExecutionsHome([], [checkout], NOW).mostFailedSuite).toBeNull();
  });

  test("the feed: starts, completions and pass or fail entries, newest first, eight at most", () => {
    const runs = [
      makeRun({
        id: "r1",
        name: "Nightly",
        suiteId: "s1",
        status: "completed",
        startedAt: at(10),
        completedAt: at(1),
        results: {
          "TC-001": entry("TC-001", "pass", at(9)),
          "TC-002": entry("TC-002", "fail", at(8)),
          "TC-003": entry("TC-003", "blocked", at(7)),
          // A case no longer in the suite still has its event.
          "TC-099": entry("TC-099", "pass", at(6)),
          "TC-100": entry("TC-100", "fail", null),
        },
      }),
      makeRun({ id: "r2", suiteId: "gone", startedAt: at(2) }),
      makeRun({ id: "r3", suiteId: "s2", startedAt: at(0.2), archivedAt: at(0.1) }),
    ];
    expect(computeExecutionsHome(runs, [checkout, login], NOW).feed.map((item) => `${item.kind} ${item.text}`)).toEqual([
      "completed Nightly completed",
      "started Unknown suite started",
      "passed Checkout test passed",
      "failed Checkout test failed",
      "passed Checkout test passed",
      "started Checkout started",
    ]);
    const many = Array.from({ length: 10 }, (_, index) => makeRun({ id: `m${index}`, suiteId: "s1", startedAt: at(index) }));
    expect(computeExecutionsHome(many, [checkout], NOW).feed).toHaveLength(8);
  });

  test("the feed's events at one time keep run order, then start, completion and entry order, past the eighth", () => {
    const runs = ["a", "b", "c"].map((name, index) =>
      makeRun({
        id: name,
        name,
        suiteId: index === 1 ? "s2" : "s1",
        status: "completed",
        startedAt: at(1),
        completedAt: at(index === 2 ? 0.5 : 1),
        results: { "TC-001": entry("TC-001", "pass", at(1)), "TC-002": entry("TC-002", "fail", at(1)) },
      }),
    );
    expect(computeExecutionsHome(runs, [checkout, login], NOW).feed.map((item) => `${item.kind} ${item.text}`)).toEqual([
      "completed c completed",
      "started Checkout started",
      "completed a completed",
      "passed Checkout test passed",
      "failed Checkout test failed",
      "started Login started",
      "completed b completed",
      "passed Login test passed",
    ]);
  });

  test("the home pass rate counts every live entry with a result, and is none without one", () => {
    const stored = results({ "TC-001": "pass", "TC-002": "fail", "TC-003": "blocked", "TC-004": "na" });
    expect(computeExecutionsHome([makeRun({ results: stored })], [checkout], NOW).passRate).toBe(25);
    expect(computeExecutionsHome([makeRun({ results: results({ "TC-001": "no_run" }) })], [checkout], NOW).passRate).toBeNull();
  });

  test("a suite with a case lacking its title still yields figures", () => {
    const odd = makeSuite({ id: "s1", testCases: [makeCase("TC-001", { title: "" })] });
    const { active } = computeExecutionsHome([makeRun({ suiteId: "s1" })], [odd], NOW);
    expect([active?.currentTest, active?.progress.percent]).toEqual(["", 0]);
  });
});
