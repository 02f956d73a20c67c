import { EXECUTION_RESULTS, type ExecutionResult, type ResultHeading, type RunCounts } from "@/lib/types/execution";

// A whole run's results or a summary's.
export type ResultsById = Readonly<Record<string, ResultHeading>>;

export function emptyRunCounts(): RunCounts {
  return { pass: 0, fail: 0, blocked: 0, no_run: 0, na: 0 };
}

const KNOWN_RESULTS: ReadonlySet<string> = new Set(EXECUTION_RESULTS);

// The result a run holds for a case; a case without an entry was not run.
// Own keys only, so a case id such as "constructor" never reads the prototype.
export function resultOf(resultsById: ResultsById, testCaseId: string): ExecutionResult {
  if (!Object.hasOwn(resultsById, testCaseId)) return "no_run";
  const result = resultsById[testCaseId]?.result;
  return KNOWN_RESULTS.has(result) ? result : "no_run";
}

// Counts over the given cases only: callers pass the suite's current case
// ids, so results kept for cases no longer in the suite are not counted.
export function computeRunCounts(testCaseIds: readonly string[], resultsById: ResultsById): RunCounts {
  const counts = emptyRunCounts();
  for (const id of testCaseIds) counts[resultOf(resultsById, id)]++;
  return counts;
}

export interface RunProgress {
  counts: RunCounts;
  total: number;
  executed: number;
  // Whole percent of the cases that hold a result; 0 for a suite without cases.
  percent: number;
}

export function runProgress(testCaseIds: readonly string[], resultsById: ResultsById): RunProgress {
  const counts = computeRunCounts(testCaseIds, resultsById);
  const total = testCaseIds.length;
  const executed = total - counts.no_run;
  return { counts, total, executed, percent: total === 0 ? 0 : Math.round((executed * 100) / total) };
}
