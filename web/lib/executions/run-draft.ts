// The pure side of the run screen: entries, the run they are stored in, the
// case list and its walk.
import type { TestCase } from "@/lib/generation/types";
import type { ExecutionRun, StepResult, TestCaseExecution } from "@/lib/types/execution";

export function createEmptyExecution(testCaseId: string): TestCaseExecution {
  return { testCaseId, result: "no_run", actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: null };
}

// Own keys only: a case id such as "constructor" must not read the prototype.
export function storedExecution(run: ExecutionRun, testCaseId: string): TestCaseExecution | undefined {
  return Object.hasOwn(run.results, testCaseId) ? run.results[testCaseId] : undefined;
}

export function draftFor(run: ExecutionRun, testCaseId: string): TestCaseExecution {
  return storedExecution(run, testCaseId) ?? createEmptyExecution(testCaseId);
}

// The run with the entry stored under its case id, everything else as it was.
export function withExecution(run: ExecutionRun, execution: TestCaseExecution): ExecutionRun {
  return { ...run, results: { ...run.results, [execution.testCaseId]: execution } };
}

export function withStepResult(steps: readonly StepResult[], stepIndex: number, actual: string): StepResult[] {
  return [...steps.filter((step) => step.stepIndex !== stepIndex), { stepIndex, actual }].sort((a, b) => a.stepIndex - b.stepIndex);
}

export function stepActual(steps: readonly StepResult[], stepIndex: number): string {
  return steps.find((step) => step.stepIndex === stepIndex)?.actual ?? "";
}

// Suite order kept; the text matches a title or an id, ignoring case.
export function filterCases(cases: readonly TestCase[], search: string): TestCase[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...cases];
  return cases.filter((testCase) => testCase.title.toLowerCase().includes(needle) || testCase.id.toLowerCase().includes(needle));
}

// The case after the selected one, wrapping; the first when the selected one
// is filtered out; none for an empty list.
export function nextCaseId(shown: readonly TestCase[], selectedId: string | null): string | null {
  if (shown.length === 0) return null;
  const index = shown.findIndex((testCase) => testCase.id === selectedId);
  return shown[index < 0 ? 0 : (index + 1) % shown.length].id;
}

export interface RunHistoryEntry {
  run: ExecutionRun;
  execution: TestCaseExecution;
}

// The suite's other runs that hold an entry for the case, newest start first.
export function runHistory(allRuns: readonly ExecutionRun[], current: ExecutionRun, testCaseId: string): RunHistoryEntry[] {
  return allRuns
    .filter((run) => run.id !== current.id && run.suiteId === current.suiteId)
    .flatMap((run) => {
      const execution = storedExecution(run, testCaseId);
      return execution ? [{ run, execution }] : [];
    })
    .sort((a, b) => Date.parse(b.run.startedAt) - Date.parse(a.run.startedAt));
}
