"use client";

import { StartReads } from "@/components/common/start-reads";
import { EXECUTOR_STORES } from "@/lib/stores/page-reads";

export function ExecutorReads() {
  return <StartReads stores={EXECUTOR_STORES} />;
}
