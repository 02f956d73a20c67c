import type { TestSuite } from "@/lib/generation/types";
import { completeStoredSuite } from "@/lib/storage/stored-records";
import { nowIso } from "@/lib/storage/types";
import { createCachedStore, memoView, sameList, type CachedState, type LoadStatus } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";
import { getStorageProvider } from "./storage";

async function loadTestSuites(): Promise<TestSuite[]> {
  const provider = getStorageProvider();
  const suites = (await provider.listTestSuites()).map(completeStoredSuite);
  return purgeExpired(suites, (id) => provider.removeTestSuite(id));
}

export const testSuitesStore = createCachedStore<TestSuite[]>({ load: loadTestSuites, reloadOnVisibilityChange: true });

export function reloadTestSuites(): Promise<void> {
  return testSuitesStore.reload();
}
registerUserStoreReload(reloadTestSuites);

export interface TestSuitesView {
  testSuites: TestSuite[];
  deletedSuites: TestSuite[];
  loaded: boolean;
  status: LoadStatus;
  // Why the load failed, while it has.
  error: Error | undefined;
}

const EMPTY_VIEW: TestSuitesView = Object.freeze({ testSuites: [], deletedSuites: [], loaded: false, status: "loading", error: undefined });

export const testSuitesView = memoView<CachedState<TestSuite[]>, TestSuitesView>((state) =>
  state.status !== "ready"
    ? state.status === "loading"
      ? EMPTY_VIEW
      : { ...EMPTY_VIEW, status: "failed", error: state.error }
    : {
        testSuites: state.value.filter((suite) => !suite.deletedAt),
        deletedSuites: state.value.filter((suite) => Boolean(suite.deletedAt)),
        loaded: true,
        status: "ready",
        error: undefined,
      },
);

export const getTestSuitesSnapshot = () => testSuitesView(testSuitesStore.getState());
export const getServerTestSuitesSnapshot = () => EMPTY_VIEW;

function change(update: (list: TestSuite[]) => TestSuite[]): void {
  testSuitesStore.update((current) => {
    const next = update(current);
    return sameList(current, next) ? current : next;
  });
}

// Callers pass new suites (generated ones and copies); one with a known id
// still replaces the cached copy rather than showing twice. Every action
// resolves true once stored; callers that need not know may ignore it.
export function saveTestSuite(suite: TestSuite): Promise<boolean> {
  change((list) => [suite, ...list.filter((cached) => cached.id !== suite.id)]);
  return testSuitesStore.write(() => getStorageProvider().saveTestSuite(suite));
}

export function removeTestSuite(id: string): Promise<boolean> {
  change((list) => list.filter((suite) => suite.id !== id));
  return testSuitesStore.write(() => getStorageProvider().removeTestSuite(id));
}

// The change is applied to the cached copy now and again to the stored copy.
export function updateTestSuite(id: string, update: (suite: TestSuite) => TestSuite): Promise<boolean> {
  change((list) => list.map((suite) => (suite.id === id ? update(suite) : suite)));
  return testSuitesStore.write(() => getStorageProvider().updateTestSuite(id, update));
}

export function softDeleteTestSuite(id: string): Promise<boolean> {
  const deletedAt = nowIso();
  return updateTestSuite(id, (suite) => ({ ...suite, deletedAt }));
}

export function restoreTestSuite(id: string): Promise<boolean> {
  return updateTestSuite(id, (suite) => ({ ...suite, deletedAt: null }));
}
