import { errorMessage } from "@/lib/error-message";
import type { IdMap } from "@/lib/generation/ids";
import type { TestSuite } from "@/lib/generation/types";
import { executionRunsStore, runsForSuite, saveExecutionRun } from "@/lib/stores/execution-runs-store";
import { heldTestSuite, updateTestSuite } from "@/lib/stores/test-suites-store";
import { toast } from "@/lib/toast";
import { readSuite } from "./read-suite";
import { renumberRunResults } from "./run-ids";

// What a renumbering change gives: the suite's new version, and the old id to
// new id map its runs follow. Null leaves everything as it is.
export type RenumberingChange = (suite: TestSuite) => { suite: TestSuite; idMap: IdMap } | null;

async function runsLoaded(): Promise<void> {
  if (executionRunsStore.get() !== undefined) return;
  // A load that failed earlier stays failed; one more try before giving up.
  await executionRunsStore.ensureLoaded().catch(() => executionRunsStore.reload());
}

function applyNow(suiteId: string, change: RenumberingChange): boolean {
  // Whichever view holds it whole: the list, or the suite opened by id.
  const current = heldTestSuite(suiteId);
  if (!current) return false;
  const outcome = change(current);
  if (!outcome) return false;
  const { suite, idMap } = outcome;
  // The stored copy gets the same lists as the cached one.
  updateTestSuite(suiteId, (stored) => ({ ...stored, testCases: suite.testCases, analysis: analysisFor(stored, suite) }));
  for (const run of runsForSuite(suiteId)) {
    const renumbered = renumberRunResults(run, idMap);
    if (renumbered !== run) saveExecutionRun(renumbered);
  }
  return true;
}

function analysisFor(stored: TestSuite, next: TestSuite): TestSuite["analysis"] {
  if (!stored.analysis || !next.analysis) return stored.analysis;
  return { ...stored.analysis, scenarios: next.analysis.scenarios, traceability: next.analysis.traceability };
}

// Run results are keyed by case id, so a suite is renumbered only together
// with its stored runs: both change in one step, once the suite and its runs
// are at hand. Resolves true when the change was applied.
export async function renumberSuite(suiteId: string, change: RenumberingChange): Promise<boolean> {
  if (executionRunsStore.get() !== undefined && heldTestSuite(suiteId)) return applyNow(suiteId, change);
  const [suite, runs] = await Promise.allSettled([readSuite(suiteId), runsLoaded()]);
  if (suite.status === "rejected") {
    toast.error(`Couldn't renumber the test cases: the suite could not be read (${errorMessage(suite.reason)}).`);
    return false;
  }
  if (runs.status === "rejected") {
    toast.error(`Couldn't renumber the test cases: the suite's runs could not be read (${errorMessage(runs.reason)}).`);
    return false;
  }
  return applyNow(suiteId, change);
}
