"use client";

import { StartReads } from "@/components/common/start-reads";
import { testSuiteSummariesStore } from "@/lib/stores/test-suites-store";

const SUITES_STORES = [testSuiteSummariesStore];

export function SuitesReads() {
  return <StartReads stores={SUITES_STORES} />;
}
