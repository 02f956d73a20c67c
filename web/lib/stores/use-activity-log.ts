"use client";

import { useMemo, useSyncExternalStore } from "react";
import {
  activityStore,
  clearActivityLog,
  getActivitySnapshot,
  getServerActivitySnapshot,
  logActivity,
  subscribeActivityStore,
  withBackfill,
} from "./activity-store";
import { useTestSuiteSummaries } from "./use-test-suites";

const NO_ENTRIES: never[] = [];

export function useActivityLog() {
  const state = useSyncExternalStore(subscribeActivityStore, getActivitySnapshot, getServerActivitySnapshot);
  return {
    entries: state.value?.entries ?? NO_ENTRIES,
    clearedAt: state.value?.clearedAt ?? null,
    loaded: state.status === "ready",
    status: state.status,
    error: state.error,
    retry: activityStore.retry,
    clear: clearActivityLog,
    logActivity,
  };
}

export function useAllActivity() {
  const activity = useActivityLog();
  const suites = useTestSuiteSummaries();
  const entries = useMemo(
    () => withBackfill(activity.entries, activity.clearedAt, suites.summaries),
    [activity.entries, activity.clearedAt, suites.summaries],
  );
  const failed = activity.status === "failed" ? activity : suites.status === "failed" ? suites : undefined;
  return {
    entries,
    loaded: activity.loaded && suites.loaded,
    status: failed ? "failed" : activity.loaded && suites.loaded ? "ready" : "loading",
    error: failed?.error,
    // Both reads can fail at once (a locked database); one Retry retries each.
    retry: () => {
      if (activity.status === "failed") activity.retry();
      if (suites.status === "failed") suites.retry();
    },
  } as const;
}
