"use client";

import { StartReads } from "@/components/common/start-reads";
import { activityStore } from "@/lib/stores/activity-store";
import { executionRunsStore } from "@/lib/stores/execution-runs-store";
import { testSuiteSummariesStore } from "@/lib/stores/test-suites-store";

// The log first: it is the smallest reply, and the reads run in turn.
const DASHBOARD_STORES = [activityStore, testSuiteSummariesStore, executionRunsStore];

export function DashboardReads() {
  return <StartReads stores={DASHBOARD_STORES} />;
}
