import { SEVERITIES, type Priority, type Severity, type TestCase, type TestSuite } from "@/lib/generation/types";
import type { ExecutionRun } from "@/lib/types/execution";
import { computeTestCaseTrends, liveCompletedRunsBySuite } from "./trends";

export const SEVERITY_WEIGHTS: Readonly<Record<Severity, number>> = Object.freeze({ Critical: 4, Major: 3, Minor: 2, Trivial: 1 });
export const PRIORITY_WEIGHTS: Readonly<Record<Priority, number>> = Object.freeze({ High: 3, Medium: 2, Low: 1 });
// An imported case may carry a level this version does not know; it weighs
// as the level such a case is shown with (Minor, Medium), never as NaN.
export const DEFAULT_SEVERITY_WEIGHT = SEVERITY_WEIGHTS.Minor;
export const DEFAULT_PRIORITY_WEIGHT = PRIORITY_WEIGHTS.Medium;

export interface RiskEntry {
  suiteId: string;
  suiteName: string;
  module: string;
  testCase: TestCase;
  graded: number;
  failCount: number;
  transitions: number;
  failRate: number;
  score: number;
}

export interface RiskCell {
  module: string;
  severity: Severity;
  count: number;
  avgScore: number;
}

const weightOf = (weights: Readonly<Record<string, number>>, level: unknown, fallback: number) =>
  typeof level === "string" && Object.hasOwn(weights, level) ? weights[level] : fallback;

export function riskScore(testCase: Pick<TestCase, "severity" | "priority">, failRate: number, transitions: number): number {
  const severity = weightOf(SEVERITY_WEIGHTS, testCase.severity, DEFAULT_SEVERITY_WEIGHT);
  const priority = weightOf(PRIORITY_WEIGHTS, testCase.priority, DEFAULT_PRIORITY_WEIGHT);
  return severity * priority * (1 + failRate + 0.2 * Math.min(transitions, 3));
}

// One entry per case of every given suite, highest score first; equal scores
// keep suite order, then case order.
export function computeRiskEntries(suites: readonly TestSuite[], runs: readonly ExecutionRun[]): RiskEntry[] {
  const bySuite = liveCompletedRunsBySuite(runs);
  const entries: RiskEntry[] = [];
  for (const suite of suites) {
    for (const trend of computeTestCaseTrends(suite.testCases, bySuite.get(suite.id) ?? [])) {
      const failRate = trend.graded === 0 ? 0 : trend.failCount / trend.graded;
      entries.push({
        suiteId: suite.id,
        suiteName: suite.featureName,
        module: suite.module,
        testCase: trend.testCase,
        graded: trend.graded,
        failCount: trend.failCount,
        transitions: trend.transitions,
        failRate,
        score: riskScore(trend.testCase, failRate, trend.transitions),
      });
    }
  }
  return entries.sort((a, b) => b.score - a.score);
}

export interface RiskHeatMap {
  // Sorted; a suite without a module gives the row "".
  modules: string[];
  // Per module, one slot per severity in SEVERITIES order; null when empty.
  rows: Map<string, (RiskCell | null)[]>;
  // The largest average score, at least 1.
  max: number;
}

const isSeverity = (value: unknown): value is Severity => typeof value === "string" && (SEVERITIES as readonly string[]).includes(value);

export function riskHeatMap(entries: readonly RiskEntry[]): RiskHeatMap {
  const sums = new Map<string, { count: number; total: number }[]>();
  for (const entry of entries) {
    let row = sums.get(entry.module);
    if (!row) {
      row = SEVERITIES.map(() => ({ count: 0, total: 0 }));
      sums.set(entry.module, row);
    }
    // A severity outside the four has no column.
    if (!isSeverity(entry.testCase.severity)) continue;
    const slot = row[SEVERITIES.indexOf(entry.testCase.severity)];
    slot.count++;
    slot.total += entry.score;
  }
  const modules = [...sums.keys()].sort((a, b) => a.localeCompare(b));
  let max = 1;
  const rows = new Map<string, (RiskCell | null)[]>();
  for (const module of modules) {
    const cells = (sums.get(module) ?? []).map((slot, index): RiskCell | null =>
      slot.count === 0 ? null : { module, severity: SEVERITIES[index], count: slot.count, avgScore: slot.total / slot.count },
    );
    for (const cell of cells) if (cell && cell.avgScore > max) max = cell.avgScore;
    rows.set(module, cells);
  }
  return { modules, rows, max };
}

const LOW: readonly number[] = [59, 130, 246];
const HIGH: readonly number[] = [239, 68, 68];

// Blue at t = 0 to red at t = 1, more opaque as the risk grows.
export function heatColor(t: number): { rgb: string; opacity: number } {
  const [r, g, b] = LOW.map((low, index) => Math.round(low + (HIGH[index] - low) * t));
  return { rgb: `rgb(${r}, ${g}, ${b})`, opacity: 0.35 + 0.25 * t };
}

export function heatCellTooltip(cell: RiskCell | null): string {
  if (!cell) return "No test cases";
  return `${cell.count} ${cell.count === 1 ? "test case" : "test cases"}, avg score ${cell.avgScore.toFixed(1)}`;
}

// "40%", or "No runs" for a case never graded.
export function failRateLabel(entry: Pick<RiskEntry, "graded" | "failRate">): string {
  return entry.graded === 0 ? "No runs" : `${Math.round(100 * entry.failRate)}%`;
}
