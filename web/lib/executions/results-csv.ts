import { toCsv } from "@/lib/exports/csv";
import type { TestSuite } from "@/lib/generation/types";
import { downloadBlob, slugify } from "@/lib/host/download";
import { RESULT_LABELS, type ExecutionRun } from "@/lib/types/execution";
import { resultOf } from "./counts";

export const RUN_RESULTS_CSV_HEADER = [
  "ID",
  "Title",
  "Category",
  "Priority",
  "Result",
  "Actual Result",
  "Defect Reference",
  "Notes",
  "Executed At",
] as const;

// One row per case of the suite, in suite order; a case without an entry is "No Run".
export function runResultsCsv(run: ExecutionRun, suite: TestSuite): string {
  const rows = suite.testCases.map((testCase) => {
    const entry = Object.hasOwn(run.results, testCase.id) ? run.results[testCase.id] : undefined;
    return [
      testCase.id,
      testCase.title,
      testCase.category,
      testCase.priority,
      RESULT_LABELS[resultOf(run.results, testCase.id)],
      entry?.actualResult ?? "",
      entry?.defectRef ?? "",
      entry?.notes ?? "",
      entry?.executedAt ?? "",
    ];
  });
  return toCsv(RUN_RESULTS_CSV_HEADER, rows);
}

export function runResultsCsvFileName(run: ExecutionRun): string {
  return `${slugify(run.name)}-results.csv`;
}

// True once saved; false when the save dialog was cancelled.
export function exportRunResultsCsv(run: ExecutionRun, suite: TestSuite): Promise<boolean> {
  const blob = new Blob([runResultsCsv(run, suite)], { type: "text/csv;charset=utf-8" });
  return downloadBlob(blob, runResultsCsvFileName(run));
}
