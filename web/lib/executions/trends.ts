import type { TestCase } from "@/lib/generation/types";
import type { SuiteHeadings, TestCaseHeading } from "@/lib/storage/types";
import type { ExecutionRun, ExecutionRunSummary, ResultHeading, TestCaseExecution } from "@/lib/types/execution";

// A case is flaky once its graded results changed between pass and fail this often.
export const FLAKY_TRANSITIONS_THRESHOLD = 2;

export type GradedResult = "pass" | "fail";

export interface TestCaseTrend<C extends TestCaseHeading = TestCase> {
  testCase: C;
  graded: number;
  passCount: number;
  failCount: number;
  transitions: number;
  lastResult: GradedResult | null;
}

export interface FlakyTest<C extends TestCaseHeading = TestCase> {
  suiteId: string;
  suiteName: string;
  testCase: C;
  transitions: number;
}

export function isLiveCompletedRun(run: ExecutionRunSummary): boolean {
  return run.status === "completed" && !run.archivedAt && !run.deletedAt;
}

// Results are keyed by case id; an id such as "constructor" must not reach
// the prototype.
export function entryOf(run: ExecutionRun, testCaseId: string): TestCaseExecution | undefined;
export function entryOf(run: ExecutionRunSummary, testCaseId: string): ResultHeading | undefined;
export function entryOf(run: ExecutionRunSummary, testCaseId: string): ResultHeading | undefined {
  return Object.hasOwn(run.results, testCaseId) ? run.results[testCaseId] : undefined;
}

function gradedResult(run: ExecutionRunSummary, testCaseId: string): GradedResult | null {
  const result = entryOf(run, testCaseId)?.result;
  return result === "pass" || result === "fail" ? result : null;
}

// The runs must come oldest first.
export function computeTestCaseTrends<C extends TestCaseHeading>(testCases: readonly C[], runs: readonly ExecutionRunSummary[]): TestCaseTrend<C>[] {
  return testCases.map((testCase) => {
    let passCount = 0;
    let failCount = 0;
    let transitions = 0;
    let lastResult: GradedResult | null = null;
    for (const run of runs) {
      const result = gradedResult(run, testCase.id);
      if (result === null) continue;
      if (result === "pass") passCount++;
      else failCount++;
      if (lastResult !== null && result !== lastResult) transitions++;
      lastResult = result;
    }
    return { testCase, graded: passCount + failCount, passCount, failCount, transitions, lastResult };
  });
}

const startOf = (run: ExecutionRunSummary) => Date.parse(run.startedAt);

// By start time, never by completion: reopening an old run keeps its place.
export function byStartOldestFirst<R extends ExecutionRunSummary>(runs: readonly R[]): R[] {
  return [...runs].sort((a, b) => startOf(a) - startOf(b));
}

// Every suite's live completed runs, oldest first, in one pass over the runs.
export function liveCompletedRunsBySuite<R extends ExecutionRunSummary>(runs: readonly R[]): Map<string, R[]> {
  const bySuite = new Map<string, R[]>();
  for (const run of runs) {
    if (!isLiveCompletedRun(run)) continue;
    const list = bySuite.get(run.suiteId);
    if (list) list.push(run);
    else bySuite.set(run.suiteId, [run]);
  }
  for (const [suiteId, list] of bySuite) bySuite.set(suiteId, byStartOldestFirst(list));
  return bySuite;
}

// The suites as the execution views read them (see executionSuite), in the
// order to report them; the runs in any order, of any suites.
export function findFlakyTestsAcrossSuites<S extends SuiteHeadings>(
  suites: readonly S[],
  runs: readonly ExecutionRunSummary[],
): FlakyTest<S["testCases"][number]>[] {
  const bySuite = liveCompletedRunsBySuite(runs);
  const flaky: FlakyTest<S["testCases"][number]>[] = [];
  for (const suite of suites) {
    const suiteRuns = bySuite.get(suite.id) ?? [];
    if (suiteRuns.length < 2) continue;
    for (const trend of computeTestCaseTrends(suite.testCases, suiteRuns)) {
      if (trend.transitions >= FLAKY_TRANSITIONS_THRESHOLD) {
        flaky.push({ suiteId: suite.id, suiteName: suite.featureName, testCase: trend.testCase, transitions: trend.transitions });
      }
    }
  }
  // Stable, so equal counts keep suite order, then case order.
  return flaky.sort((a, b) => b.transitions - a.transitions);
}

// Over every entry of the run, whether or not its case is still in the suite.
export function runPassRate(run: ExecutionRunSummary): number {
  let pass = 0;
  let graded = 0;
  for (const entry of Object.values(run.results)) {
    if (entry.result === "pass") pass++;
    if (entry.result === "pass" || entry.result === "fail") graded++;
  }
  return graded === 0 ? 0 : Math.round((100 * pass) / graded);
}

export interface PassRatePoint {
  label: string;
  value: number;
  runId: string;
  startedAt: string;
}

// The runs oldest first; labelled "#1" onwards.
export function passRatePoints(runs: readonly ExecutionRunSummary[]): PassRatePoint[] {
  return runs.map((run, index) => ({ label: `#${index + 1}`, value: runPassRate(run), runId: run.id, startedAt: run.startedAt }));
}

// The Trends table: cases with a graded result, most flips first, then most fails.
export function flakyTableRows<C extends TestCaseHeading>(trends: readonly TestCaseTrend<C>[]): TestCaseTrend<C>[] {
  return trends.filter((trend) => trend.graded > 0).sort((a, b) => b.transitions - a.transitions || b.failCount - a.failCount);
}

export function isFlaky(trend: Pick<TestCaseTrend, "transitions">): boolean {
  return trend.transitions >= FLAKY_TRANSITIONS_THRESHOLD;
}

// Live suites with at least one live completed run, in suite-list order.
export function trendSuites<S extends SuiteHeadings>(suites: readonly S[], runs: readonly ExecutionRunSummary[]): S[] {
  const withRuns = new Set(runs.filter(isLiveCompletedRun).map((run) => run.suiteId));
  return suites.filter((suite) => withRuns.has(suite.id));
}
