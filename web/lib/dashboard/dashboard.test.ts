import { describe, expect, test } from "vitest";
import { findFlakyTestsAcrossSuites } from "@/lib/executions/trends";
import { results } from "@/lib/executions/test-fixtures";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionRun } from "@/lib/types/execution";
import { runsInProgress, totalPending } from "./execution-progress";
import { lastLoginLine, welcomeHeading } from "./hero";
import { hiddenCount, moreFlakyTestsLabel } from "./more-link";
import { recentSuites, recycleSuiteDescription } from "./recent-suites";
import { computeDashboardStats, countKanbanTasks } from "./stats";
import { makeCard } from "@/lib/kanban/test-fixtures";


// Two completed runs that flip TC-001 twice (fail, pass, fail counts as two).
const flipping = (suiteId: string, change: Partial<ExecutionRun>[]): ExecutionRun[] =>
  (["fail", "pass", "fail"] as const).map((result, index) =>
    makeRun({
      id: `${suiteId}-c${index}`,
      suiteId,
      status: "completed",
      startedAt: `2026-01-0${index + 1}T10:00:00.000Z`,
      results: results({ "TC-001": result }),
      ...change[index],
    }),
  );

describe("one workspace read by the stats, the progress list and the flaky list", () => {
  const login = makeSuite({ id: "login", featureName: "Login", testCases: makeCases(4) });
  const cart = makeSuite({ id: "cart", featureName: "Cart", testCases: makeCases(2) });
  const binned = makeSuite({ id: "binned", featureName: "Old", testCases: makeCases(7), deletedAt: "2026-01-05T00:00:00.000Z" });
  const runs = [
    makeRun({ id: "live", suiteId: "login", results: results({ "TC-001": "pass" }) }),
    makeRun({ id: "archived", suiteId: "login", archivedAt: "2026-01-04T00:00:00.000Z" }),
    makeRun({ id: "deleted", suiteId: "login", deletedAt: "2026-01-04T00:00:00.000Z" }),
    ...flipping("cart", []),
  ];

  test.each([
    ["archived and in-progress runs count, deleted ones and binned suites do not", [login, cart, binned], runs, 5, { testSuites: 2, testCases: 6, testExecutions: 5 }],
    ["an empty workspace", [], [], 0, { testSuites: 0, testCases: 0, testExecutions: 0 }],
  ])("stats: %s", (_, suites, allRuns, kanbanTasks, expected) => {
    expect(computeDashboardStats(suites, allRuns, kanbanTasks)).toEqual({ ...expected, kanbanTasks });
  });

  test("only live runs in progress show their progress", () => {
    expect(runsInProgress([login, cart], runs).map((row) => row.run.id)).toEqual(["live"]);
  });

  test.each([
    ["three live completed runs", [], 1],
    ["an archived run breaks the flips", [{}, { archivedAt: "2026-01-04T00:00:00.000Z" }], 0],
    ["a deleted run breaks the flips", [{}, { deletedAt: "2026-01-04T00:00:00.000Z" }], 0],
  ])("flaky: %s", (_, change, expected) => {
    expect(findFlakyTestsAcrossSuites([login, cart], flipping("cart", change))).toHaveLength(expected);
  });

  test("the Kanban count leaves deleted cards out and keeps cards of every column", () => {
    const cards = [makeCard("a"), makeCard("b", { column: "done" }), makeCard("c", { column: "archive" }), makeCard("d", { deletedAt: "2026-03-02T00:00:00.000Z" })];
    expect(countKanbanTasks(cards)).toBe(3);
  });
});

describe("runs in progress", () => {
  // 10 cases; the run holds results for 1 of them (10 %) or 8 (80 %).
  const suite = makeSuite({ id: "s", featureName: "Checkout", testCases: makeCases(10) });
  const resultsFor = (n: number) => results(Object.fromEntries(suite.testCases.slice(0, n).map((testCase, i) => [testCase.id, i % 2 ? "fail" : "pass"])));
  const eighty = makeRun({ id: "eighty", suiteId: "s", results: resultsFor(8) });
  const ten = makeRun({ id: "ten", suiteId: "s", results: resultsFor(1) });
  const orphan = makeRun({ id: "orphan", suiteId: "gone", results: results({ "TC-001": "pass" }) });
  const binned = makeRun({ id: "binned-suite", suiteId: "binned" });

  test("least progress first; a run of a deleted suite is untitled, 0/0 and first", () => {
    const rows = runsInProgress([suite], [eighty, ten, orphan]);
    expect(rows.map((row) => [row.run.id, row.suiteName, `${row.executed}/${row.total}`, row.pending])).toEqual([
      ["orphan", "Untitled feature", "0/0", 0],
      ["ten", "Checkout", "1/10", 9],
      ["eighty", "Checkout", "8/10", 2],
    ]);
    expect(totalPending(rows)).toBe(11);
  });

  test("equal shares keep the store's order, and a suite in the bin counts as gone", () => {
    const rows = runsInProgress([suite], [binned, makeRun({ id: "a", suiteId: "s" }), makeRun({ id: "b", suiteId: "s" })]);
    expect(rows.map((row) => row.run.id)).toEqual(["binned-suite", "a", "b"]);
  });

  test("results kept for cases no longer in the suite are not counted", () => {
    const run = makeRun({ suiteId: "s", results: results({ "TC-001": "pass", "TC-099": "fail" }) });
    const [row] = runsInProgress([suite], [run]);
    expect({ executed: row.executed, counts: row.counts }).toEqual({ executed: 1, counts: { pass: 1, fail: 0, blocked: 0, no_run: 9, na: 0 } });
  });
});

describe("texts", () => {
  test.each([
    [null, "Welcome back"],
    [{ givenName: "" }, "Welcome back"],
    [{ givenName: "  " }, "Welcome back"],
    [{ givenName: "Ana" }, "Welcome back, Ana"],
  ])("the heading for %j is %j", (profile, expected) => {
    expect(welcomeHeading(profile)).toBe(expected);
  });

  test("the last login line needs a profile with a time", () => {
    expect(lastLoginLine(null)).toBeNull();
    expect(lastLoginLine({ signedInAt: "not a time" })).toBeNull();
    expect(lastLoginLine({ signedInAt: "2026-12-16T09:05:00.000Z" })).toMatch(/^Last login Dec-1[67]-2026, /);
  });

  test.each([
    [3, 0, null],
    [4, 1, "View 1 more flaky test"],
    [5, 2, "View 2 more flaky tests"],
  ])("%i flaky tests leave %i behind the link", (total, hidden, label) => {
    expect(hiddenCount(total)).toBe(hidden);
    if (label) expect(moreFlakyTestsLabel(hidden)).toBe(label);
  });

  test.each([
    [1, `"Login" and its 1 test case will move to the Recycle Bin (Test Suites page), where they're kept for 30 days before permanent removal.`],
    [2, `"Login" and its 2 test cases will move to the Recycle Bin (Test Suites page), where they're kept for 30 days before permanent removal.`],
  ])("the recycle confirmation for %i case(s)", (count, expected) => {
    expect(recycleSuiteDescription(makeSuite({ featureName: "Login", testCases: makeCases(count) }))).toBe(expected);
  });

  test("recent suites are the first five in store order", () => {
    const suites = Array.from({ length: 7 }, (_, i) => makeSuite({ id: `s${i}` }));
    expect(recentSuites(suites).map((suite) => suite.id)).toEqual(["s0", "s1", "s2", "s3", "s4"]);
  });
});
