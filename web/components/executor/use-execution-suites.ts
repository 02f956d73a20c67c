"use client";

import { useMemo } from "react";
import { executionSuite } from "@/lib/executions/execution-suite";
import { useTestSuites } from "@/lib/stores/use-test-suites";

// The live suites as every execution view reads them: cases completed, so a
// hand-edited or old suite never breaks a count or a list.
export function useExecutionSuites() {
  const { testSuites, loaded, status, error, retry } = useTestSuites();
  const suites = useMemo(() => testSuites.map(executionSuite), [testSuites]);
  return { suites, loaded, status, error, retry };
}
