import type { ExecutionRunSummary, RunCounts } from "@/lib/types/execution";
import { isLiveRun } from "./runs";

// Three pass rates, each answering a different question on purpose.

// The Executions home: of every entry the live runs hold that was given a
// result (blocked and N/A included, cases no longer in their suite too), the
// share that passed. Null when no entry has a result.
export function overallPassRate(runs: readonly ExecutionRunSummary[]): number | null {
  let passed = 0;
  let graded = 0;
  for (const run of runs) {
    if (!isLiveRun(run)) continue;
    for (const entry of Object.values(run.results)) {
      if (entry.result === "no_run") continue;
      graded++;
      if (entry.result === "pass") passed++;
    }
  }
  return graded === 0 ? null : Math.round((100 * passed) / graded);
}

// One run's summary, its report and the History table: over the suite's
// current cases, passes among pass, fail and blocked (no run and N/A left
// out). Null when none of those three was recorded.
export function runPassRate(counts: RunCounts): number | null {
  const decided = counts.pass + counts.fail + counts.blocked;
  return decided === 0 ? null : Math.round((100 * counts.pass) / decided);
}

// A point of the Trends chart: passes among passes and fails over every
// entry of the run; 0 when the run has neither.
export function gradedPassRate(run: ExecutionRunSummary): number {
  let passed = 0;
  let graded = 0;
  for (const entry of Object.values(run.results)) {
    if (entry.result !== "pass" && entry.result !== "fail") continue;
    graded++;
    if (entry.result === "pass") passed++;
  }
  return graded === 0 ? 0 : Math.round((100 * passed) / graded);
}
