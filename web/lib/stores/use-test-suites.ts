"use client";

import { useCallback, useSyncExternalStore } from "react";
import { LOADING_STATE, type CachedState } from "./cached-store";
import {
  getServerTestSuiteSummariesSnapshot,
  getServerTestSuitesSnapshot,
  getTestSuiteSummariesSnapshot,
  getTestSuitesSnapshot,
  removeTestSuite,
  restoreTestSuite,
  saveTestSuite,
  softDeleteTestSuite,
  testSuiteStore,
  testSuiteSummariesStore,
  testSuitesStore,
  updateTestSuite,
} from "./test-suites-store";
import type { TestSuite } from "@/lib/generation/types";

const actions = { saveTestSuite, removeTestSuite, updateTestSuite, softDeleteTestSuite, restoreTestSuite };

// Every suite, whole: for pages that work across all cases of all suites.
export function useTestSuites() {
  const view = useSyncExternalStore(testSuitesStore.subscribe, getTestSuitesSnapshot, getServerTestSuitesSnapshot);
  return { ...view, ...actions, retry: testSuitesStore.retry };
}

// What lists show: every suite with its case ids and titles only.
export function useTestSuiteSummaries() {
  const view = useSyncExternalStore(testSuiteSummariesStore.subscribe, getTestSuiteSummariesSnapshot, getServerTestSuiteSummariesSnapshot);
  return { ...view, ...actions, retry: testSuiteSummariesStore.retry };
}

const NO_SUITE = () => () => {};
const noSuiteState = (): CachedState<TestSuite | null> => LOADING_STATE;

export interface OpenedSuiteView {
  // null once read, when the user has no suite of that id (or no id is given).
  suite: TestSuite | null;
  loaded: boolean;
  status: CachedState<unknown>["status"];
  error: Error | undefined;
  retry: () => void;
}

// One suite, whole, read by id.
export function useTestSuite(id: string | null): OpenedSuiteView {
  const store = id === null ? null : testSuiteStore(id);
  const subscribe = useCallback((listener: () => void) => (store ? store.subscribe(listener) : NO_SUITE()), [store]);
  const state = useSyncExternalStore(subscribe, store ? store.getState : noSuiteState, noSuiteState);
  if (id === null) return { suite: null, loaded: true, status: "ready", error: undefined, retry: () => {} };
  return {
    suite: state.status === "ready" ? state.value : null,
    loaded: state.status === "ready",
    status: state.status,
    error: state.error,
    retry: store ? store.retry : () => {},
  };
}
