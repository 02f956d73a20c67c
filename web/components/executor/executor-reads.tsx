"use client";

import { StartReads } from "@/components/common/start-reads";
import { executionRunsStore } from "@/lib/stores/execution-runs-store";
import { testSuiteSummariesStore } from "@/lib/stores/test-suites-store";

// Every view of the page starts from the runs and the suite summaries.
const EXECUTOR_STORES = [executionRunsStore, testSuiteSummariesStore];

export function ExecutorReads() {
  return <StartReads stores={EXECUTOR_STORES} />;
}
