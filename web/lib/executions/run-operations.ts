// What the execution screens do to runs. Each change shows at once through the
// run store; the activity entry and the success notice follow once the write
// has landed, so a write that fails shows only the store's error, after which
// the store reloads what is stored.
import { activityMessages } from "@/lib/activity/messages";
import { logActivity } from "@/lib/stores/activity-store";
import {
  executionRunsStore,
  removeExecutionRun,
  restoreExecutionRun,
  saveExecutionRun,
  softDeleteExecutionRun,
  wholeExecutionRun,
} from "@/lib/stores/execution-runs-store";
import { testSuiteStore } from "@/lib/stores/test-suites-store";
import { toast } from "@/lib/toast";
import type { ExecutionRun, ExecutionRunSummary } from "@/lib/types/execution";
import { executionSuite } from "./execution-suite";
import { exportRunResultsCsv } from "./results-csv";
import { completedRun, duplicateRun, reopenedRun, withDefectReference } from "./runs";

// Each resolves true once the change is stored.
export async function startExecutionRun(run: ExecutionRun): Promise<boolean> {
  const stored = await saveExecutionRun(run);
  if (stored) void logActivity(activityMessages.runStarted(run.name), run.suiteId);
  return stored;
}

// Gives the run as stored, at once; the write follows.
export function completeExecutionRun(run: ExecutionRun): ExecutionRun {
  const completed = completedRun(run);
  void saveExecutionRun(completed).then((stored) => {
    if (!stored) return;
    void logActivity(activityMessages.runCompleted(run.name), run.suiteId);
    toast.success("Execution run completed.");
  });
  return completed;
}

export function reopenExecutionRun(run: ExecutionRun): ExecutionRun {
  const reopened = reopenedRun(run);
  void saveExecutionRun(reopened).then((stored) => {
    if (!stored) return;
    void logActivity(activityMessages.runReopened(run.name), run.suiteId);
    toast.success("Run reopened. You can edit results again.");
  });
  return reopened;
}

export function duplicateExecutionRun(run: ExecutionRunSummary): ExecutionRun {
  const copy = duplicateRun(run);
  void saveExecutionRun(copy).then((stored) => {
    if (stored) toast.success(`Duplicated "${run.name}"`);
  });
  return copy;
}

// Callers check `canDeleteRun` and ask first.
export async function moveRunToDeleted(run: ExecutionRunSummary): Promise<boolean> {
  const stored = await softDeleteExecutionRun(run.id);
  if (stored) toast.success(`Moved "${run.name}" to Deleted.`);
  return stored;
}

export function restoreDeletedRun(run: ExecutionRun): Promise<boolean> {
  return restoreExecutionRun(run.id);
}

export async function deleteRunForever(run: ExecutionRun): Promise<boolean> {
  const stored = await removeExecutionRun(run.id);
  if (stored) toast.success(`Permanently deleted "${run.name}"`);
  return stored;
}

// Adds a filed bug's reference to the case in the run as stored now, so
// nothing else of the run is overwritten. Resolves true once stored.
export async function appendDefectReference(runId: string, testCaseId: string, reference: string): Promise<boolean> {
  // A failed load has been shown by the store already.
  const loaded = await executionRunsStore.ensureLoaded().then(() => true, () => false);
  if (!loaded) return false;
  const run = executionRunsStore.get()?.find((cached) => cached.id === runId);
  if (!run) return false;
  return saveExecutionRun(withDefectReference(run, testCaseId, reference));
}

// The results file lists every field of each case and result, so a view that
// holds only summaries reads the run and the suite whole when asked. Nothing
// is saved for a run or suite that is gone; true once saved.
export async function exportRunResultsOfSuite(summary: ExecutionRunSummary, suiteId: string): Promise<boolean> {
  const run = await wholeExecutionRun(summary.id);
  if (!run) return false;
  const store = testSuiteStore(suiteId);
  // A read that failed before is tried again rather than failing for good.
  await (store.getState().status === "failed" ? store.reload() : store.ensureLoaded());
  const suite = store.get();
  if (!suite || suite.deletedAt) return false;
  return exportRunResultsCsv(run, executionSuite(suite));
}
