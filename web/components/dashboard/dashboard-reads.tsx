"use client";

import { useSyncExternalStore } from "react";
import { StartReads } from "@/components/common/start-reads";
import { DASHBOARD_STORES } from "@/lib/stores/page-reads";

export function DashboardReads() {
  return <StartReads stores={DASHBOARD_STORES} />;
}

const subscribeAll = (listener: () => void) => {
  const unsubscribes = DASHBOARD_STORES.map((store) => store.subscribe(listener));
  return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
};
const readsSettled = () => DASHBOARD_STORES.every((store) => store.getState().status !== "loading");

// True once every read of the page has landed or failed: work that can wait
// (the chart library's code) starts then, so it does not hold up the figures.
export function useDashboardReadsSettled(): boolean {
  return useSyncExternalStore(subscribeAll, readsSettled, () => false);
}
