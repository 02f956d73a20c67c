import type { StorageProvider } from "@/lib/storage";
import { getStorageProvider } from "./storage";
import { getTestSuitesSnapshot, reloadTestSuites, type TestSuitesView } from "./test-suites-store";

export interface StorageAutomation {
  provider: StorageProvider;
  reloadTestSuites(): Promise<void>;
  testSuites(): TestSuitesView;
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
  });
}
