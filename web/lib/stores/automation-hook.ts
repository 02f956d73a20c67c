import type { StorageProvider } from "@/lib/storage";
import { getStorageProvider } from "./storage";
import {
  getTestSuiteSummariesSnapshot,
  getTestSuitesSnapshot,
  reloadTestSuites,
  testSuiteSummariesStore,
  testSuitesStore,
  type TestSuiteSummariesView,
  type TestSuitesView,
} from "./test-suites-store";

export interface StorageAutomation {
  provider: StorageProvider;
  // Reads again every view of the suites that the page has read.
  reloadTestSuites(): Promise<void>;
  testSuites(): TestSuitesView;
  // Each view loaded afresh, whether or not a page has asked for it.
  loadTestSuites(): Promise<void>;
  loadSuiteSummaries(): Promise<void>;
  suiteSummaries(): TestSuiteSummariesView;
}

declare global {
  interface Window {
    __TEVARION_STORAGE__?: StorageAutomation;
  }
}

// Only a page driven through WebDriver gets it: end-to-end tests and
// benchmarks reach the page's own provider and suites store this way. A
// driver can run any script in the page anyway, so this opens nothing new.
export function exposeStorageToAutomation(): void {
  if (typeof navigator === "undefined" || navigator.webdriver !== true) return;
  window.__TEVARION_STORAGE__ ??= Object.freeze({
    provider: getStorageProvider(),
    reloadTestSuites,
    testSuites: getTestSuitesSnapshot,
    loadTestSuites: testSuitesStore.reload,
    loadSuiteSummaries: testSuiteSummariesStore.reload,
    suiteSummaries: getTestSuiteSummariesSnapshot,
  });
}
