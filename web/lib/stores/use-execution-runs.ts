"use client";

import { useSyncExternalStore } from "react";
import {
  executionRunsStore,
  getExecutionRunsSnapshot,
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
