import type { TestSuite } from "@/lib/generation/types";
import type { SuiteHeadings } from "@/lib/storage/types";
import { testCaseExecutionSchema, type ExecutionRun, type ExecutionRunSummary } from "@/lib/types/execution";
import { computeRunCounts } from "./counts";
import { appendDefectRef } from "./defect-refs";
import { testCaseIds } from "./execution-suite";

export const UNKNOWN_SUITE_NAME = "Unknown suite";
export const DELETE_RUN_BLOCKED_TOOLTIP = "Active runs cannot be deleted. Complete or cancel the run first.";

// Neither archived nor deleted.
export function isLiveRun(run: ExecutionRunSummary): boolean {
  return !run.archivedAt && !run.deletedAt;
}

// When the run last did something: its last completion, else its start.
export function runActivityTime(run: ExecutionRunSummary): string {
  return run.completedAt ?? run.startedAt;
}

export type LiveSuiteLookup<S extends SuiteHeadings = TestSuite> = (suiteId: string) => S | undefined;

export function suiteLookup<S extends SuiteHeadings>(liveSuites: readonly S[]): LiveSuiteLookup<S> {
  const byId = new Map(liveSuites.map((suite) => [suite.id, suite]));
  return (suiteId) => byId.get(suiteId);
}

export function suiteNameOf(suite: Pick<SuiteHeadings, "featureName"> | undefined): string {
  return suite ? suite.featureName : UNKNOWN_SUITE_NAME;
}

// A run in progress is kept while its suite lives; once the suite is gone
// nothing can finish it, so it may go.
export function canDeleteRun(run: ExecutionRunSummary, liveSuite: LiveSuiteLookup<SuiteHeadings>): boolean {
  return !(run.status === "in_progress" && liveSuite(run.suiteId) !== undefined);
}

// Completed, with a fail among the suite's current cases.
export function hasFailedCase(run: ExecutionRunSummary, suite: SuiteHeadings | undefined): boolean {
  return run.status === "completed" && computeRunCounts(testCaseIds(suite), run.results).fail > 0;
}

// Archived runs and deleted ones not yet purged count too, so a number is
// never offered twice while those runs are kept.
export function runNumberForSuite(runs: readonly ExecutionRunSummary[], suiteId: string): number {
  return runs.filter((run) => run.suiteId === suiteId).length + 1;
}

export function defaultRunName(featureName: string, runNumber: number): string {
  return `${featureName} Run ${runNumber}`;
}

export interface NewRunFields {
  suiteId: string;
  // Trimmed; empty takes `defaultName`.
  name: string;
  defaultName: string;
  environment: string;
  buildVersion: string;
  browserDevice: string;
  tester: string;
  notes: string;
}

export interface Creation {
  id?: string;
  now?: string;
}

const newId = (creation: Creation) => creation.id ?? crypto.randomUUID();
const nowOf = (creation: Creation) => creation.now ?? new Date().toISOString();

// Only the name is trimmed; the other texts are kept as typed.
export function createExecutionRun(fields: NewRunFields, creation: Creation = {}): ExecutionRun {
  const name = fields.name.trim();
  return {
    id: newId(creation),
    suiteId: fields.suiteId,
    name: name === "" ? fields.defaultName : name,
    status: "in_progress",
    environment: fields.environment,
    buildVersion: fields.buildVersion,
    browserDevice: fields.browserDevice,
    tester: fields.tester,
    tags: [],
    notes: fields.notes,
    startedAt: nowOf(creation),
    completedAt: null,
    results: {},
    archivedAt: null,
    deletedAt: null,
  };
}

// A fresh run of the same suite and setup: new id, no results, in progress,
// neither archived nor deleted.
export function duplicateRun(run: ExecutionRunSummary, creation: Creation = {}): ExecutionRun {
  return {
    ...run,
    id: newId(creation),
    name: `${run.name} (Copy)`,
    status: "in_progress",
    tags: [...run.tags],
    startedAt: nowOf(creation),
    completedAt: null,
    results: {},
    archivedAt: null,
    deletedAt: null,
  };
}

export function completedRun(run: ExecutionRun, now: string = new Date().toISOString()): ExecutionRun {
  return { ...run, status: "completed", completedAt: now };
}

export function reopenedRun(run: ExecutionRun): ExecutionRun {
  return { ...run, status: "in_progress", completedAt: null };
}

// The run with a filed bug's reference added to the case's defect reference
// (", " between references); a case with no entry yet gets one.
export function withDefectReference(run: ExecutionRun, testCaseId: string, reference: string): ExecutionRun {
  const entry = run.results[testCaseId] ?? testCaseExecutionSchema.parse({ testCaseId });
  const defectRef = appendDefectRef(entry.defectRef, reference);
  return { ...run, results: { ...run.results, [testCaseId]: { ...entry, defectRef } } };
}
