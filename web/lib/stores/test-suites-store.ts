import type { TestSuite } from "@/lib/generation/types";
import { completeStoredSuite, completeStoredSummary } from "@/lib/storage/stored-records";
import { nowIso, summarizeSuite, type TestSuiteSummary } from "@/lib/storage/types";
import {
  createCachedStore,
  createWriteTracker,
  memoView,
  sameList,
  type CachedState,
  type CachedStore,
  type LoadStatus,
} from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";
import { getStorageProvider } from "./storage";

// Three views of the suite rows share their writes: the whole records (for
// pages that work across every case), the summaries the lists show, and
// single records opened by id. Each is read only once someone asks for it,
// and every change is shown in each that has been read.
const suiteWrites = createWriteTracker();

async function loadTestSuites(): Promise<TestSuite[]> {
  const provider = getStorageProvider();
  const suites = (await provider.listTestSuites()).map(completeStoredSuite);
  return purgeExpired(suites, (id) => provider.removeTestSuite(id));
}

async function loadSummaries(): Promise<TestSuiteSummary[]> {
  const provider = getStorageProvider();
  const summaries = (await provider.listTestSuiteSummaries()).map(completeStoredSummary);
  return purgeExpired(summaries, (id) => provider.removeTestSuite(id));
}

export const testSuitesStore = createCachedStore<TestSuite[]>({ load: loadTestSuites, reloadOnVisibilityChange: true, writes: suiteWrites });

export const testSuiteSummariesStore = createCachedStore<TestSuiteSummary[]>({
  load: loadSummaries,
  reloadOnVisibilityChange: true,
  writes: suiteWrites,
});

// null: the user has no suite of that id.
const openedSuites = new Map<string, CachedStore<TestSuite | null>>();

export function testSuiteStore(id: string): CachedStore<TestSuite | null> {
  let store = openedSuites.get(id);
  if (!store) {
    // Opened while every suite is held whole (the execution views that read
    // them all), it starts from that copy, which every change reaches too,
    // rather than reading the record again; reloads read it.
    let first = true;
    store = createCachedStore<TestSuite | null>({
      load: async () => {
        const listed = first ? testSuitesStore.get()?.find((suite) => suite.id === id) : undefined;
        first = false;
        if (listed) return listed;
        const suite = await getStorageProvider().getTestSuite(id);
        return suite ? completeStoredSuite(suite) : null;
      },
      reloadOnVisibilityChange: true,
      writes: suiteWrites,
    });
    openedSuites.set(id, store);
  }
  return store;
}

// Reloads every view someone has asked for; the others stay unread.
export async function reloadTestSuites(): Promise<void> {
  await Promise.all([
    testSuitesStore.reloadIfStarted(),
    testSuiteSummariesStore.reloadIfStarted(),
    ...[...openedSuites.values()].map((store) => store.reloadIfStarted()),
  ]);
}
registerUserStoreReload(reloadTestSuites);

interface LoadFields {
  loaded: boolean;
  status: LoadStatus;
  // Why the load failed, while it has.
  error: Error | undefined;
}

export interface TestSuitesView extends LoadFields {
  testSuites: TestSuite[];
  deletedSuites: TestSuite[];
}

export interface TestSuiteSummariesView extends LoadFields {
  summaries: TestSuiteSummary[];
  deletedSummaries: TestSuiteSummary[];
}

// A view per state that keeps the live records apart from those in the bin.
function binnedView<T extends { deletedAt?: string | null }, V extends LoadFields>(
  empty: V,
  lists: (live: T[], binned: T[]) => Omit<V, keyof LoadFields>,
): (state: CachedState<T[]>) => V {
  return memoView<CachedState<T[]>, V>((state) =>
    state.status !== "ready"
      ? state.status === "loading"
        ? empty
        : { ...empty, status: "failed", error: state.error }
      : ({
          ...lists(
            state.value.filter((record) => !record.deletedAt),
            state.value.filter((record) => Boolean(record.deletedAt)),
          ),
          loaded: true,
          status: "ready",
          error: undefined,
        } as V),
  );
}

const UNREAD = { loaded: false, status: "loading", error: undefined } as const;
const EMPTY_VIEW: TestSuitesView = Object.freeze({ ...UNREAD, testSuites: [], deletedSuites: [] });
const EMPTY_SUMMARIES: TestSuiteSummariesView = Object.freeze({ ...UNREAD, summaries: [], deletedSummaries: [] });

export const testSuitesView = binnedView<TestSuite, TestSuitesView>(EMPTY_VIEW, (testSuites, deletedSuites) => ({ testSuites, deletedSuites }));
export const testSuiteSummariesView = binnedView<TestSuiteSummary, TestSuiteSummariesView>(EMPTY_SUMMARIES, (summaries, deletedSummaries) => ({
  summaries,
  deletedSummaries,
}));

export const getTestSuitesSnapshot = () => testSuitesView(testSuitesStore.getState());
export const getServerTestSuitesSnapshot = () => EMPTY_VIEW;
export const getTestSuiteSummariesSnapshot = () => testSuiteSummariesView(testSuiteSummariesStore.getState());
export const getServerTestSuiteSummariesSnapshot = () => EMPTY_SUMMARIES;

// The freshest whole copy of a suite that a view holds: the one opened by
// id, else the list's; undefined when no view read it whole.
export function heldTestSuite(id: string): TestSuite | undefined {
  return openedSuites.get(id)?.get() ?? testSuitesStore.get()?.find((suite) => suite.id === id);
}

// Shows a change of one suite in every view that has been read. `update`
// gets the freshest whole copy held and gives the new record, null once
// removed, or undefined when it cannot tell without the record; then nothing
// is shown until the write has landed.
function change(id: string, update: (suite: TestSuite | undefined) => TestSuite | null | undefined): boolean {
  const next = update(heldTestSuite(id));
  if (next === undefined) return false;
  show(id, next);
  return true;
}

// A record only read back after its write replaces what is shown of it,
// but is not added where it was not shown.
function show(id: string, next: TestSuite | null, add = true): void {
  testSuitesStore.update((current) => replaceIn(current, id, next, add));
  openedSuites.get(id)?.update(() => next);
  testSuiteSummariesStore.update((current) => replaceIn(current, id, next && summarizeSuite(next), add));
}

// undefined leaves the list as it is; null removes the record; a record
// replaces the one of its id, or comes first when new.
function replaceIn<T extends { id: string }>(list: T[], id: string, next: T | null | undefined, add: boolean): T[] {
  if (next === undefined) return list;
  const index = list.findIndex((item) => item.id === id);
  if (next === null) return index === -1 ? list : list.filter((item) => item.id !== id);
  if (index === -1) return add ? [next, ...list] : list;
  if (list[index] === next) return list;
  const copy = [...list];
  copy[index] = next;
  return sameList(list, copy) ? list : copy;
}

// Callers pass new suites (generated ones and copies); one with a known id
// still replaces the cached copy rather than showing twice. Every action
// resolves true once stored; callers that need not know may ignore it.
export function saveTestSuite(suite: TestSuite): Promise<boolean> {
  change(suite.id, () => suite);
  return testSuitesStore.write(() => getStorageProvider().saveTestSuite(suite));
}

export function removeTestSuite(id: string): Promise<boolean> {
  change(id, () => null);
  return testSuitesStore.write(() => getStorageProvider().removeTestSuite(id));
}

// The change is applied to the cached copies now and again to the stored
// copy.
export async function updateTestSuite(id: string, update: (suite: TestSuite) => TestSuite): Promise<boolean> {
  const shown = change(id, (suite) => (suite ? update(suite) : undefined));
  let stored: TestSuite | undefined;
  const landed = await testSuitesStore.write(async () => {
    stored = await getStorageProvider().updateTestSuite(id, update);
  });
  if (landed && !shown && stored) show(id, completeStoredSuite(stored), false);
  return landed;
}

export function softDeleteTestSuite(id: string): Promise<boolean> {
  const deletedAt = nowIso();
  return updateTestSuite(id, (suite) => ({ ...suite, deletedAt }));
}

export function restoreTestSuite(id: string): Promise<boolean> {
  return updateTestSuite(id, (suite) => ({ ...suite, deletedAt: null }));
}
