import type { TestSuite } from "@/lib/generation/types";
import { getStorageProvider } from "@/lib/storage";
import { nowIso } from "@/lib/storage/types";
import { createCachedStore, memoView, sameList, writeInBackground } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { purgeExpired } from "./retention";

async function loadTestSuites(): Promise<TestSuite[]> {
  const provider = getStorageProvider();
  const suites = await provider.listTestSuites();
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
}

const EMPTY_VIEW: TestSuitesView = Object.freeze({ testSuites: [], deletedSuites: [], loaded: false });

export const testSuitesView = memoView<TestSuite[], TestSuitesView>((all) =>
  all === undefined
    ? EMPTY_VIEW
    : {
        testSuites: all.filter((suite) => !suite.deletedAt),
        deletedSuites: all.filter((suite) => Boolean(suite.deletedAt)),
        loaded: true,
      },
);

export const getTestSuitesSnapshot = () => testSuitesView(testSuitesStore.get());
export const getServerTestSuitesSnapshot = () => EMPTY_VIEW;

function change(update: (list: TestSuite[]) => TestSuite[]): void {
  const current = testSuitesStore.get();
  if (current === undefined) return;
  const next = update(current);
  if (!sameList(current, next)) testSuitesStore.set(next);
}

// Callers pass new suites (generated ones and copies); one with a known id
// still replaces the cached copy rather than showing twice.
export function saveTestSuite(suite: TestSuite): void {
  change((list) => [suite, ...list.filter((cached) => cached.id !== suite.id)]);
  writeInBackground(getStorageProvider().saveTestSuite(suite));
}

export function removeTestSuite(id: string): void {
  change((list) => list.filter((suite) => suite.id !== id));
  writeInBackground(getStorageProvider().removeTestSuite(id));
}

// The change is applied to the cached copy now and again to the stored copy.
export function updateTestSuite(id: string, update: (suite: TestSuite) => TestSuite): void {
  change((list) => list.map((suite) => (suite.id === id ? update(suite) : suite)));
  writeInBackground(getStorageProvider().updateTestSuite(id, update));
}

export function softDeleteTestSuite(id: string): void {
  const deletedAt = nowIso();
  updateTestSuite(id, (suite) => ({ ...suite, deletedAt }));
}

export function restoreTestSuite(id: string): void {
  updateTestSuite(id, (suite) => ({ ...suite, deletedAt: null }));
}
