import { describe, expect, test } from "vitest";
import type { TestCase } from "@/lib/generation/types";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase } from "@/lib/suites/test-fixtures";
import type { ExecutionResult } from "@/lib/types/execution";
import { computeRiskEntries, failRateLabel, heatCellTooltip, heatColor, riskHeatMap, riskScore } from "./risk";
import { results } from "./test-fixtures";

const level = (severity: string, priority: string) => ({ severity, priority }) as Pick<TestCase, "severity" | "priority">;

test.each([
  ["Critical, High, pass then fail", level("Critical", "High"), 0.5, 1, 20.4],
  ["Critical, High, six alternating results (flips capped at 3)", level("Critical", "High"), 0.5, 5, 25.2],
  ["Minor, Low without runs", level("Minor", "Low"), 0, 0, 2],
  ["the least: Trivial, Low", level("Trivial", "Low"), 0, 0, 1],
  ["Major, Medium always failing", level("Major", "Medium"), 1, 0, 12],
  ["an unknown severity weighs as Minor", level("Blocker", "High"), 0, 0, 6],
  ["an unknown priority weighs as Medium", level("Critical", "Urgent"), 0, 0, 8],
  ["missing levels weigh as Minor, Medium", level(undefined as unknown as string, "toString"), 0, 0, 4],
])("riskScore: %s", (_, testCase, failRate, transitions, expected) => {
  expect(riskScore(testCase, failRate, transitions)).toBeCloseTo(expected, 10);
});

test.each([
  [0, "rgb(59, 130, 246)", 0.35],
  [0.5, "rgb(149, 99, 157)", 0.475],
  [1, "rgb(239, 68, 68)", 0.6],
])("heatColor at t = %s", (t, rgb, opacity) => {
  expect(heatColor(t)).toEqual({ rgb, opacity });
});

const caseOf = (id: string, severity: string, priority = "Low") => ({ ...makeCase(id), severity, priority }) as TestCase;
const runOf = (suiteId: string, day: number, byId: Record<string, ExecutionResult>, overrides = {}) =>
  makeRun({ id: `${suiteId}-${day}`, suiteId, status: "completed", startedAt: new Date(Date.UTC(2026, 0, day)).toISOString(), results: results(byId), ...overrides });

describe("computeRiskEntries", () => {
  const checkout = makeSuite({ id: "s1", featureName: "Checkout", module: "Payments", testCases: [caseOf("A", "Minor"), caseOf("B", "Critical", "High")] });
  const login = makeSuite({ id: "s2", featureName: "Login", module: "", testCases: [caseOf("A", "Minor")] });
  const runs = [
    runOf("s1", 2, { A: "fail", B: "pass" }),
    runOf("s1", 1, { A: "pass", B: "fail" }),
    runOf("s1", 3, { A: "fail" }, { status: "in_progress" }),
    runOf("s1", 4, { A: "fail" }, { archivedAt: "2026-02-01T00:00:00.000Z" }),
  ];

  test("scores every case from its live completed runs, oldest first, highest score first", () => {
    const entries = computeRiskEntries([checkout, login], runs);
    expect(entries.map((e) => [e.suiteName, e.testCase.id, e.graded, e.failCount, e.transitions, e.failRate, Number(e.score.toFixed(2))])).toEqual([
      ["Checkout", "B", 2, 1, 1, 0.5, 20.4],
      ["Checkout", "A", 2, 1, 1, 0.5, 3.4],
      ["Login", "A", 0, 0, 0, 0, 2],
    ]);
    expect(entries.map(failRateLabel)).toEqual(["50%", "50%", "No runs"]);
  });

  test("equal scores keep suite order, then case order", () => {
    const other = makeSuite({ id: "s3", featureName: "Zed", module: "M", testCases: [caseOf("X", "Minor"), caseOf("Y", "Minor")] });
    expect(computeRiskEntries([other, login], []).map((e) => `${e.suiteId}/${e.testCase.id}`)).toEqual(["s3/X", "s3/Y", "s2/A"]);
  });
});

describe("riskHeatMap", () => {
  const suite = (id: string, module: string, testCases: TestCase[]) => makeSuite({ id, featureName: id, module, testCases });
  const entries = computeRiskEntries(
    [
      suite("s1", "Payments", [caseOf("A", "Critical", "High"), caseOf("B", "Critical", "Low"), caseOf("C", "Trivial")]),
      suite("s2", "", [caseOf("A", "Minor"), caseOf("B", "Blocker")]),
      suite("s3", "Account", [caseOf("A", "Major", "High")]),
    ],
    [],
  );
  const map = riskHeatMap(entries);

  test("rows are the sorted modules, columns the four severities, unknown severities in none", () => {
    expect(map.modules).toEqual(["", "Account", "Payments"]);
    const shape = (module: string) => map.rows.get(module)?.map((cell) => (cell ? [cell.count, cell.avgScore] : null));
    expect(shape("Payments")).toEqual([[2, 8], null, null, [1, 1]]);
    expect(shape("")).toEqual([null, null, [1, 2], null]);
    expect(shape("Account")).toEqual([null, [1, 9], null, null]);
    expect(map.max).toBe(9);
  });

  test("max is at least 1", () => {
    expect(riskHeatMap(computeRiskEntries([suite("s1", "M", [caseOf("A", "Trivial")])], [])).max).toBe(1);
    expect(riskHeatMap([]).max).toBe(1);
  });

  test.each([
    [null, "No test cases"],
    [{ module: "M", severity: "Minor" as const, count: 1, avgScore: 2 }, "1 test case, avg score 2.0"],
    [{ module: "M", severity: "Minor" as const, count: 3, avgScore: 7.45 }, "3 test cases, avg score 7.5"],
  ])("tooltip %#", (cell, text) => {
    expect(heatCellTooltip(cell)).toBe(text);
  });
});
