import {
  DEFAULT_RUN_ENVIRONMENT,
  EXECUTION_RESULTS,
  RUN_STATUSES,
  type ExecutionResult,
  type ExecutionRun,
  type ExecutionRunSummary,
  type ResultHeading,
  type RunStatus,
  type StepResult,
  type TestCaseExecution,
} from "@/lib/types/execution";
import { copyTextList, isPlainRecord } from "@/lib/storage/stored-records";

// executionRunSchema written out. Every page that shows runs reads some 500
// of them, which the schema takes 20–95 ms to check before the engine has
// warmed up to it; these loops take a fraction of that. The result is what
// `{ ...row, ...executionRunSchema.parse(row) }` gives, to the order of the
// keys, since runs are written back as JSON. undefined for anything the
// schema refuses and for inputs it is not worth being sure of (objects that
// are not plain, a "__proto__" member): the caller asks the schema then, so
// faults are named as the schema names them.

type Members = Record<string, unknown>;

const RESULTS: ReadonlySet<unknown> = new Set(EXECUTION_RESULTS);
const STATUSES: ReadonlySet<unknown> = new Set(RUN_STATUSES);
// The members the entry schema reads; the schema keeps any other as it is.
const ENTRY_MEMBERS: ReadonlySet<string> = new Set([
  "testCaseId",
  "result",
  "actualResult",
  "defectRef",
  "notes",
  "stepResults",
  "evidenceIds",
  "executedAt",
]);

// Each reader below gives undefined for a fault; none of their values is undefined.
const textOr = (value: unknown, fallback: string): string | undefined =>
  value === undefined ? fallback : typeof value === "string" ? value : undefined;
const isTime = (value: unknown): value is string => typeof value === "string" && !Number.isNaN(Date.parse(value));
const timeOrNull = (value: unknown): string | null | undefined =>
  value === undefined || value === null ? null : isTime(value) ? value : undefined;

const texts = (value: unknown): string[] | undefined => (value === undefined ? [] : copyTextList(value));

function stepResults(value: unknown): StepResult[] | undefined {
  if (value === undefined) return [];
  if (!Array.isArray(value)) return undefined;
  const steps: StepResult[] = new Array(value.length);
  let ascending = true;
  for (let i = 0; i < value.length; i++) {
    const item: unknown = value[i];
    if (!isPlainRecord(item)) return undefined;
    const { stepIndex, actual } = item;
    if (typeof stepIndex !== "number" || !Number.isSafeInteger(stepIndex) || stepIndex < 0 || typeof actual !== "string") return undefined;
    if (i > 0 && !(stepIndex > steps[i - 1].stepIndex)) ascending = false;
    // Members other than these two are dropped, as the schema drops them.
    steps[i] = { stepIndex, actual };
  }
  // Stored steps are nearly always in order already; otherwise the schema's
  // own rule: the last one per index, sorted.
  return ascending ? steps : [...new Map(steps.map((step) => [step.stepIndex, step])).values()].sort((a, b) => a.stepIndex - b.stepIndex);
}

function entry(value: unknown, key: string): TestCaseExecution | undefined {
  if (!isPlainRecord(value)) return undefined;
  const { testCaseId, result: storedResult, actualResult, defectRef, notes, stepResults: storedSteps, evidenceIds, executedAt } = value;
  // A stored id keeps its place in the entry (first); a missing one is added last.
  const storedId = "testCaseId" in value;
  if (testCaseId !== undefined && typeof testCaseId !== "string") return undefined;
  // A default stands in for undefined only: null is a fault, as in the schema.
  const result: unknown = storedResult === undefined ? "no_run" : storedResult;
  if (!RESULTS.has(result)) return undefined;
  const actual = textOr(actualResult, "");
  const defect = textOr(defectRef, "");
  const note = textOr(notes, "");
  const steps = stepResults(storedSteps);
  const evidence = texts(evidenceIds);
  const executed = timeOrNull(executedAt);
  if (actual === undefined || defect === undefined || note === undefined) return undefined;
  if (steps === undefined || evidence === undefined || executed === undefined) return undefined;
  const out: Members = storedId
    ? { testCaseId: key, result, actualResult: actual, defectRef: defect, notes: note, stepResults: steps, evidenceIds: evidence, executedAt: executed }
    : { result, actualResult: actual, defectRef: defect, notes: note, stepResults: steps, evidenceIds: evidence, executedAt: executed };
  // for…in, as the schema walks the members it does not know.
  for (const member in value) {
    if (ENTRY_MEMBERS.has(member)) continue;
    out[member] = value[member];
  }
  if (!storedId) out.testCaseId = key;
  return out as unknown as TestCaseExecution;
}

function results(value: unknown): Record<string, TestCaseExecution> | undefined {
  if (value === undefined) return {};
  // The schema refuses symbol keys and skips "__proto__".
  if (!isPlainRecord(value) || Object.getOwnPropertySymbols(value).length > 0) return undefined;
  const out: Record<string, TestCaseExecution> = {};
  for (const key of Object.keys(value)) {
    const read = entry(value[key], key);
    if (read === undefined) return undefined;
    out[key] = read;
  }
  return out;
}

// A stored summary's results: [result, executedAt] pairs, as SQLite makes
// them from the record (runSummarySql). A null member stands for one the
// entry lacks; the record's own check refuses more than this one does, so a
// pair it is not sure of sends the read to the records.
function resultPairs(value: unknown): Record<string, ResultHeading> | undefined {
  if (!isPlainRecord(value) || Object.getOwnPropertySymbols(value).length > 0) return undefined;
  const out: Record<string, ResultHeading> = {};
  for (const key of Object.keys(value)) {
    const pair: unknown = value[key];
    if (!Array.isArray(pair) || pair.length !== 2) return undefined;
    const result: unknown = pair[0] === null ? "no_run" : pair[0];
    const executedAt = timeOrNull(pair[1]);
    if (!RESULTS.has(result) || executedAt === undefined) return undefined;
    out[key] = { result: result as ExecutionResult, executedAt };
  }
  return out;
}

export function readStoredRun(row: unknown): ExecutionRun | undefined {
  return readMembers(row, results);
}

// undefined for a summary the reader is not sure of.
export function readStoredRunSummary(row: unknown): ExecutionRunSummary | undefined {
  return readMembers(row, resultPairs);
}

function readMembers<R>(row: unknown, readResults: (value: unknown) => R | undefined): (Omit<ExecutionRun, "results"> & { results: R }) | undefined {
  if (!isPlainRecord(row)) return undefined;
  const { id, suiteId, startedAt } = row;
  if (typeof id !== "string" || id === "" || typeof suiteId !== "string" || !isTime(startedAt)) return undefined;
  const status: unknown = row.status === undefined ? "in_progress" : row.status;
  if (!STATUSES.has(status)) return undefined;
  const name = textOr(row.name, "");
  const environment = textOr(row.environment, DEFAULT_RUN_ENVIRONMENT);
  const buildVersion = textOr(row.buildVersion, "");
  const browserDevice = textOr(row.browserDevice, "");
  const tester = textOr(row.tester, "");
  const tags = texts(row.tags);
  const notes = textOr(row.notes, "");
  const completedAt = timeOrNull(row.completedAt);
  const read = readResults(row.results);
  const archivedAt = timeOrNull(row.archivedAt);
  const deletedAt = timeOrNull(row.deletedAt);
  if (name === undefined || environment === undefined || buildVersion === undefined || browserDevice === undefined) return undefined;
  if (tester === undefined || tags === undefined || notes === undefined || completedAt === undefined) return undefined;
  if (read === undefined || archivedAt === undefined || deletedAt === undefined) return undefined;
  // The row's members in their order, then those it lacked in the schema's.
  return {
    ...row,
    id,
    suiteId,
    name,
    status: status as RunStatus,
    environment,
    buildVersion,
    browserDevice,
    tester,
    tags,
    notes,
    startedAt,
    completedAt,
    results: read,
    archivedAt,
    deletedAt,
  };
}
