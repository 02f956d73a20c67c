import { readStoredRuns } from "@/lib/executions/stored-runs";
import { nowIso } from "@/lib/storage/types";
import { summarizeRun, type ExecutionRun, type ExecutionRunSummary } from "@/lib/types/execution";
import { createCachedStore, createWriteTracker, memoView, type CachedState, type LoadStatus } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";
import { getStorageProvider } from "./storage";

async function loadExecutionRuns(): Promise<ExecutionRun[]> {
  const provider = getStorageProvider();
  const runs = readStoredRuns(await provider.listExecutionRuns());
  return purgeExpired(runs, (id) => provider.removeExecutionRun(id));
}

async function loadSummaries(): Promise<ExecutionRunSummary[]> {
  const provider = getStorageProvider();
  return purgeExpired(await provider.listExecutionRunSummaries(), (id) => provider.removeExecutionRun(id));
}

// Two views of the run rows share their writes: the whole runs, for the
// screens that work with results, and the summaries the dashboard and the
// executions home count from. Each is read only once someone asks for it,
// and every change is shown in each that has been read.
const runWrites = createWriteTracker();

export const executionRunsStore = createCachedStore<ExecutionRun[]>({ load: loadExecutionRuns, writes: runWrites });
export const executionRunSummariesStore = createCachedStore<ExecutionRunSummary[]>({ load: loadSummaries, writes: runWrites });

// Reloads the view that has been read; the one still unread stays so.
export async function reloadExecutionRuns(): Promise<void> {
  await Promise.all([executionRunsStore.reloadIfStarted(), executionRunSummariesStore.reloadIfStarted()]);
}
registerUserStoreReload(reloadExecutionRuns);

interface LoadFields {
  loaded: boolean;
  status: LoadStatus;
  error: Error | undefined;
}

// A view per state of a store, so snapshots keep their identity between changes.
function loadView<T, V extends LoadFields>(empty: V, ready: (value: T) => Omit<V, keyof LoadFields>): (state: CachedState<T>) => V {
  return memoView<CachedState<T>, V>((state) =>
    state.status === "ready"
      ? ({ ...ready(state.value), loaded: true, status: "ready", error: undefined } as V)
      : state.status === "failed"
        ? { ...empty, status: "failed", error: state.error }
        : empty,
  );
}

export interface ExecutionRunsView extends LoadFields {
  executionRuns: ExecutionRun[];
}

export interface ExecutionRunSummariesView extends LoadFields {
  summaries: ExecutionRunSummary[];
}

const UNREAD = { loaded: false, status: "loading", error: undefined } as const;
const EMPTY_VIEW: ExecutionRunsView = Object.freeze({ ...UNREAD, executionRuns: [] });
const EMPTY_SUMMARIES: ExecutionRunSummariesView = Object.freeze({ ...UNREAD, summaries: [] });

export const executionRunsView = loadView<ExecutionRun[], ExecutionRunsView>(EMPTY_VIEW, (executionRuns) => ({ executionRuns }));
export const executionRunSummariesView = loadView<ExecutionRunSummary[], ExecutionRunSummariesView>(EMPTY_SUMMARIES, (summaries) => ({ summaries }));

export const getExecutionRunsSnapshot = () => executionRunsView(executionRunsStore.getState());
export const getServerExecutionRunsSnapshot = () => EMPTY_VIEW;
export const getExecutionRunSummariesSnapshot = () => executionRunSummariesView(executionRunSummariesStore.getState());
export const getServerExecutionRunSummariesSnapshot = () => EMPTY_SUMMARIES;

// The newest saved copy comes first in either list, as the stores read them.
function showSaved(run: ExecutionRun): void {
  executionRunsStore.update((current) => [run, ...current.filter((cached) => cached.id !== run.id)]);
  executionRunSummariesStore.update((current) => [summarizeRun(run), ...current.filter((cached) => cached.id !== run.id)]);
}

function withoutRun<T extends { id: string }>(list: T[], id: string): T[] {
  return list.some((run) => run.id === id) ? list.filter((run) => run.id !== id) : list;
}

// Every action resolves true once stored.
export function saveExecutionRun(run: ExecutionRun): Promise<boolean> {
  showSaved(run);
  return executionRunsStore.write(() => getStorageProvider().saveExecutionRun(run));
}

export function removeExecutionRun(id: string): Promise<boolean> {
  executionRunsStore.update((current) => withoutRun(current, id));
  executionRunSummariesStore.update((current) => withoutRun(current, id));
  return executionRunsStore.write(() => getStorageProvider().removeExecutionRun(id));
}

// The whole runs, read first if only their summaries have been: a change is
// made to the whole record. undefined when they cannot be read (the store
// shows why).
export async function wholeExecutionRun(id: string): Promise<ExecutionRun | undefined> {
  const loaded = await executionRunsStore.ensureLoaded().then(
    () => true,
    () => false,
  );
  return loaded ? executionRunsStore.get()?.find((run) => run.id === id) : undefined;
}

// A run that is not stored is left alone entirely: there is nothing to copy.
// With the runs already read the change shows at once, as every other does.
function saveChanged(id: string, change: (run: ExecutionRun) => ExecutionRun): Promise<boolean> {
  const save = (cached: ExecutionRun | undefined) => (cached ? saveExecutionRun(change(cached)) : Promise.resolve(false));
  const held = executionRunsStore.get();
  return held ? save(held.find((run) => run.id === id)) : wholeExecutionRun(id).then(save);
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
