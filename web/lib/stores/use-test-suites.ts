"use client";

import { useSyncExternalStore } from "react";
import {
  getServerTestSuitesSnapshot,
  getTestSuitesSnapshot,
  removeTestSuite,
  restoreTestSuite,
  saveTestSuite,
  softDeleteTestSuite,
  testSuitesStore,
  updateTestSuite,
} from "./test-suites-store";

const actions = { saveTestSuite, removeTestSuite, updateTestSuite, softDeleteTestSuite, restoreTestSuite, retry: testSuitesStore.retry };

export function useTestSuites() {
  const view = useSyncExternalStore(testSuitesStore.subscribe, getTestSuitesSnapshot, getServerTestSuitesSnapshot);
  return { ...view, ...actions };
}
