"use client";

import { DownloadIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { exportTestSuites } from "@/lib/exports";
import type { TestSuite } from "@/lib/generation/types";

// Exports a copy of the suite that holds only the given cases, in suite order.
export function selectedCasesSuite(suite: TestSuite, testCaseIds: readonly string[]): TestSuite {
  const wanted = new Set(testCaseIds);
  return { ...suite, testCases: suite.testCases.filter((testCase) => wanted.has(testCase.id)) };
}

// A failed export has shown its own error toast.
export function ExportAction({ suite, testCaseIds }: { suite: TestSuite; testCaseIds: readonly string[] }) {
  return (
    <Button
      variant="outline"
      size="sm"
      onClick={() => void exportTestSuites([selectedCasesSuite(suite, testCaseIds)], "excel").catch(() => {})}
    >
      <DownloadIcon /> Export
    </Button>
  );
}
