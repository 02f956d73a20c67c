"use client";

import { useSyncExternalStore } from "react";
import {
  executionRunSummariesStore,
  executionRunsStore,
  getExecutionRunSummariesSnapshot,
  getExecutionRunsSnapshot,
  getServerExecutionRunSummariesSnapshot,
  getServerExecutionRunsSnapshot,
  removeExecutionRun,
  restoreExecutionRun,
  runsForSuite,
  saveExecutionRun,
  setExecutionRunArchived,
  softDeleteExecutionRun,
} from "./execution-runs-store";

const actions = {
  saveExecutionRun,
  removeExecutionRun,
  softDeleteExecutionRun,
  restoreExecutionRun,
  setExecutionRunArchived,
  runsForSuite,
  retry: executionRunsStore.retry,
};

export function useExecutionRuns() {
  const view = useSyncExternalStore(executionRunsStore.subscribe, getExecutionRunsSnapshot, getServerExecutionRunsSnapshot);
  return { ...view, ...actions };
}

// The runs with each result cut to its result and time: for figures and
// lists, which then never wait for every run whole.
export function useExecutionRunSummaries() {
  const view = useSyncExternalStore(executionRunSummariesStore.subscribe, getExecutionRunSummariesSnapshot, getServerExecutionRunSummariesSnapshot);
  return { ...view, setExecutionRunArchived, retry: executionRunSummariesStore.retry };
}
