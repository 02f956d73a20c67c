import { readStoredRuns } from "@/lib/executions/stored-runs";
import { nowIso } from "@/lib/storage/types";
import type { ExecutionRun } from "@/lib/types/execution";
import { createCachedStore, memoView, type CachedState, type LoadStatus } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";
import { getStorageProvider } from "./storage";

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
  status: LoadStatus;
  error: Error | undefined;
}

const EMPTY_VIEW: ExecutionRunsView = Object.freeze({ executionRuns: [], loaded: false, status: "loading", error: undefined });

export const executionRunsView = memoView<CachedState<ExecutionRun[]>, ExecutionRunsView>((state) =>
  state.status === "ready"
    ? { executionRuns: state.value, loaded: true, status: "ready", error: undefined }
    : state.status === "failed"
      ? { ...EMPTY_VIEW, status: "failed", error: state.error }
      : EMPTY_VIEW,
);

export const getExecutionRunsSnapshot = () => executionRunsView(executionRunsStore.getState());
export const getServerExecutionRunsSnapshot = () => EMPTY_VIEW;

// Every action resolves true once stored.
export function saveExecutionRun(run: ExecutionRun): Promise<boolean> {
  executionRunsStore.update((current) => [run, ...current.filter((cached) => cached.id !== run.id)]);
  return executionRunsStore.write(() => getStorageProvider().saveExecutionRun(run));
}

export function removeExecutionRun(id: string): Promise<boolean> {
  executionRunsStore.update((current) => (current.some((run) => run.id === id) ? current.filter((run) => run.id !== id) : current));
  return executionRunsStore.write(() => getStorageProvider().removeExecutionRun(id));
}

// A run that is not cached is left alone entirely: there is nothing to copy.
function saveChanged(id: string, change: (run: ExecutionRun) => ExecutionRun): Promise<boolean> {
  const cached = executionRunsStore.get()?.find((run) => run.id === id);
  return cached ? saveExecutionRun(change(cached)) : Promise.resolve(false);
}

export function softDeleteExecutionRun(id: string): Promise<boolean> {
  return saveChanged(id, (run) => ({ ...run, deletedAt: nowIso() }));
}

export function restoreExecutionRun(id: string): Promise<boolean> {
  return saveChanged(id, (run) => ({ ...run, deletedAt: null }));
}

export function setExecutionRunArchived(id: string, archived: boolean): Promise<boolean> {
  return saveChanged(id, (run) => ({ ...run, archivedAt: archived ? nowIso() : null }));
}

// Deleted and archived runs included, in cached order.
export function runsForSuite(suiteId: string): ExecutionRun[] {
  return (executionRunsStore.get() ?? []).filter((run) => run.suiteId === suiteId);
}
