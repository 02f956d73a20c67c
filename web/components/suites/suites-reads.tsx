"use client";

import { StartReads } from "@/components/common/start-reads";
import { SUITES_STORES } from "@/lib/stores/page-reads";

export function SuitesReads() {
  return <StartReads stores={SUITES_STORES} />;
}
