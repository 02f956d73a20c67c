import { computeRunCounts } from "@/lib/executions/counts";
import { testCaseIds } from "@/lib/executions/execution-suite";
import { isLiveRun, suiteLookup } from "@/lib/executions/runs";
import type { SuiteHeadings } from "@/lib/storage/types";
import type { ExecutionRunSummary, RunCounts } from "@/lib/types/execution";

export const UNTITLED_FEATURE = "Untitled feature";

export interface RunInProgress {
  run: ExecutionRunSummary;
  suiteName: string;
  counts: RunCounts;
  total: number;
  executed: number;
  pending: number;
}

// Live runs in progress, least progress first; a run whose suite is gone has
// nothing to count and so leads. Equal shares keep the runs' order.
export function runsInProgress(liveSuites: readonly SuiteHeadings[], runs: readonly ExecutionRunSummary[]): RunInProgress[] {
  const liveSuite = suiteLookup(liveSuites);
  const rows = runs
    .filter((run) => run.status === "in_progress" && isLiveRun(run))
    .map((run): RunInProgress => {
      const suite = liveSuite(run.suiteId);
      const counts = computeRunCounts(testCaseIds(suite), run.results);
      const total = suite ? suite.testCases.length : 0;
      return { run, suiteName: suite ? suite.featureName : UNTITLED_FEATURE, counts, total, executed: total - counts.no_run, pending: counts.no_run };
    });
  const share = (row: RunInProgress) => row.executed / (row.total === 0 ? 1 : row.total);
  return rows.sort((a, b) => share(a) - share(b));
}

export function totalPending(rows: readonly RunInProgress[]): number {
  return rows.reduce((sum, row) => sum + row.pending, 0);
}
