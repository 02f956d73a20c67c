import { getStorageProvider } from "@/lib/storage";
import { readStoredRuns } from "@/lib/executions/stored-runs";
import { nowIso } from "@/lib/storage/types";
import type { ExecutionRun } from "@/lib/types/execution";
import { createCachedStore, memoView, writeInBackground } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";

async function loadExecutionRuns(): Promise<ExecutionRun[]> {
  const provider = getStorageProvider();
  const runs = readStoredRuns(await provider.listExecutionRuns());
  return purgeExpired(runs, (id) => provider.removeExecutionRun(id));
}

export const executionRunsStore = createCachedStore<ExecutionRun[]>({ load: loadExecutionRuns });

export function reloadExecutionRuns(): Promise<void> {
  return executionRunsStore.reload();
}
registerUserStoreReload(reloadExecutionRuns);

export interface ExecutionRunsView {
  executionRuns: ExecutionRun[];
  loaded: boolean;
}

const EMPTY_VIEW: ExecutionRunsView = Object.freeze({ executionRuns: [], loaded: false });

export const executionRunsView = memoView<ExecutionRun[], ExecutionRunsView>((runs) =>
  runs === undefined ? EMPTY_VIEW : { executionRuns: runs, loaded: true },
);

export const getExecutionRunsSnapshot = () => executionRunsView(executionRunsStore.get());
export const getServerExecutionRunsSnapshot = () => EMPTY_VIEW;

export function saveExecutionRun(run: ExecutionRun): void {
  const current = executionRunsStore.get();
  if (current !== undefined) executionRunsStore.set([run, ...current.filter((cached) => cached.id !== run.id)]);
  writeInBackground(getStorageProvider().saveExecutionRun(run));
}

export function removeExecutionRun(id: string): void {
  const current = executionRunsStore.get();
  if (current !== undefined && current.some((run) => run.id === id)) executionRunsStore.set(current.filter((run) => run.id !== id));
  writeInBackground(getStorageProvider().removeExecutionRun(id));
}

// A run that is not cached is left alone entirely: there is nothing to copy.
function saveChanged(id: string, change: (run: ExecutionRun) => ExecutionRun): void {
  const cached = executionRunsStore.get()?.find((run) => run.id === id);
  if (cached) saveExecutionRun(change(cached));
}

export function softDeleteExecutionRun(id: string): void {
  saveChanged(id, (run) => ({ ...run, deletedAt: nowIso() }));
}

export function restoreExecutionRun(id: string): void {
  saveChanged(id, (run) => ({ ...run, deletedAt: null }));
}

export function setExecutionRunArchived(id: string, archived: boolean): void {
  saveChanged(id, (run) => ({ ...run, archivedAt: archived ? nowIso() : null }));
}

// Deleted and archived runs included, in cached order.
export function runsForSuite(suiteId: string): ExecutionRun[] {
  return (executionRunsStore.get() ?? []).filter((run) => run.suiteId === suiteId);
}
