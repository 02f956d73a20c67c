"use client";

import { useMemo, useSyncExternalStore } from "react";
import {
  clearActivityCache,
  getActivitySnapshot,
  getServerActivitySnapshot,
  logActivity,
  subscribeActivityStore,
  withBackfill,
} from "./activity-store";
import { useTestSuites } from "./use-test-suites";

const NO_ENTRIES: never[] = [];

async function clear(): Promise<void> {
  await clearActivityCache();
}

export function useActivityLog() {
  const log = useSyncExternalStore(subscribeActivityStore, getActivitySnapshot, getServerActivitySnapshot);
  return {
    entries: log?.entries ?? NO_ENTRIES,
    clearedAt: log?.clearedAt ?? null,
    loaded: log !== undefined,
    clear,
    logActivity,
  };
}

export function useAllActivity() {
  const activity = useActivityLog();
  const suites = useTestSuites();
  const entries = useMemo(
    () => withBackfill(activity.entries, activity.clearedAt, suites.testSuites),
    [activity.entries, activity.clearedAt, suites.testSuites],
  );
  return { entries, loaded: activity.loaded && suites.loaded };
}
