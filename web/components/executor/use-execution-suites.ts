"use client";

import { useMemo } from "react";
import { executionSuite, executionSummary } from "@/lib/executions/execution-suite";
import { useTestSuite, useTestSuites, useTestSuiteSummaries } from "@/lib/stores/use-test-suites";

// The live suites as every execution view reads them: cases completed, so a
// hand-edited or old suite never breaks a count or a list. Reads every suite
// whole: only for views that need more of a case than its id and title.
export function useExecutionSuites() {
  const { testSuites, loaded, status, error, retry } = useTestSuites();
  const suites = useMemo(() => testSuites.map(executionSuite), [testSuites]);
  return { suites, loaded, status, error, retry };
}

// The live suites with their case ids and titles only, read the same way.
export function useExecutionSuiteSummaries() {
  const { summaries, loaded, status, error, retry } = useTestSuiteSummaries();
  const suites = useMemo(() => summaries.map(executionSummary), [summaries]);
  return { suites, loaded, status, error, retry };
}

// One suite whole, read by id; null while no id is given, when there is no
// such suite, and when it is in the recycle bin.
export function useExecutionSuite(id: string | null) {
  const { suite, loaded, status, error, retry } = useTestSuite(id);
  const live = useMemo(() => (suite && !suite.deletedAt ? executionSuite(suite) : null), [suite]);
  return { suite: live, loaded, status, error, retry };
}
