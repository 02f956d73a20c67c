import { z } from "zod";

export const RUN_STATUSES = ["in_progress", "completed"] as const;
export const runStatusSchema = z.enum(RUN_STATUSES);
export type RunStatus = z.infer<typeof runStatusSchema>;

export const EXECUTION_RESULTS = ["pass", "fail", "blocked", "no_run", "na"] as const;
export const executionResultSchema = z.enum(EXECUTION_RESULTS);
export type ExecutionResult = z.infer<typeof executionResultSchema>;

// The order of the environment selects.
export const RUN_ENVIRONMENTS = ["Development", "QA", "UAT", "Production"] as const;
export type RunEnvironment = (typeof RUN_ENVIRONMENTS)[number];
export const DEFAULT_RUN_ENVIRONMENT: RunEnvironment = "QA";

export const EXECUTOR_VIEWS = ["home", "workspace", "summary", "history", "trends", "defects", "risk"] as const;
export const executorViewSchema = z.enum(EXECUTOR_VIEWS);
export type ExecutorView = z.infer<typeof executorViewSchema>;

export const runCountsSchema = z.object({
  pass: z.number().int().nonnegative(),
  fail: z.number().int().nonnegative(),
  blocked: z.number().int().nonnegative(),
  no_run: z.number().int().nonnegative(),
  na: z.number().int().nonnegative(),
});
export type RunCounts = z.infer<typeof runCountsSchema>;

// Stored runs are checked and completed through these schemas. Rows written
// by earlier versions may lack members: each missing one takes its default.
// A member of the wrong kind is a fault and fails the read.
const text = (fallback = "") => z.string().default(fallback);
const isTime = (value: string) => !Number.isNaN(Date.parse(value));
const time = (member: string) => z.string().refine(isTime, `${member} is not a time`);
const timeOrNull = (member: string) => time(member).nullable().default(null);
const texts = z.array(z.string()).default([]);

export const stepResultSchema = z.object({
  stepIndex: z.number().int().nonnegative(),
  actual: z.string(),
});
export type StepResult = z.infer<typeof stepResultSchema>;

// Sorted by step index, at most one per index (the last one stored wins).
const stepResultsSchema = z
  .array(stepResultSchema)
  .default([])
  .transform((steps) => [...new Map(steps.map((step) => [step.stepIndex, step])).values()].sort((a, b) => a.stepIndex - b.stepIndex));

export const testCaseExecutionSchema = z.object({
  // Equal to its key in the run's results.
  testCaseId: z.string(),
  result: executionResultSchema.default("no_run"),
  actualResult: text(),
  defectRef: text(),
  notes: text(),
  stepResults: stepResultsSchema,
  // Ids of Evidence Vault items.
  evidenceIds: texts,
  // Set at every save of the entry.
  executedAt: timeOrNull("executedAt"),
});
export type TestCaseExecution = z.infer<typeof testCaseExecutionSchema>;

// Keyed by test-case id; a case never saved in the run has no entry. The key
// is what counts, so each entry takes the id it is stored under. Members
// this version does not know are kept for the next write.
const resultsSchema = z
  .record(z.string(), testCaseExecutionSchema.extend({ testCaseId: z.string().optional() }).loose())
  .default({})
  .transform(
    (entries): Record<string, TestCaseExecution> =>
      Object.fromEntries(Object.entries(entries).map(([key, entry]) => [key, { ...entry, testCaseId: key }])),
  );

// Fields in the order they are written, which is the order of the stored JSON.
export const executionRunSchema = z.object({
  id: z.string().min(1),
  suiteId: z.string(),
  name: text(),
  status: runStatusSchema.default("in_progress"),
  environment: text(DEFAULT_RUN_ENVIRONMENT),
  buildVersion: text(),
  browserDevice: text(),
  tester: text(),
  tags: texts,
  notes: text(),
  startedAt: time("startedAt"),
  completedAt: timeOrNull("completedAt"),
  results: resultsSchema,
  archivedAt: timeOrNull("archivedAt"),
  deletedAt: timeOrNull("deletedAt"),
});
export type ExecutionRun = z.infer<typeof executionRunSchema>;

// The labels every execution screen shows for a result.
export const RESULT_LABELS: Readonly<Record<ExecutionResult, string>> = Object.freeze({
  pass: "Pass",
  fail: "Fail",
  blocked: "Blocked",
  no_run: "No Run",
  na: "N/A",
});

// Badge tones, from the result colours of the theme.
export const RESULT_BADGE_CLASSES: Readonly<Record<ExecutionResult, string>> = Object.freeze({
  pass: "bg-result-pass/10 text-result-pass border-result-pass/25",
  fail: "bg-result-fail/10 text-result-fail border-result-fail/25",
  blocked: "bg-result-blocked/10 text-result-blocked border-result-blocked/25",
  no_run: "bg-result-no-run/10 text-result-no-run border-result-no-run/25",
  na: "bg-result-na/10 text-result-na border-result-na/25",
});

// What the dashboard and the executions home read of a run: every member but
// the body of its results, of which only each case's result and time are
// kept. Whole runs fit it too, so the figures take either.
export interface ResultHeading {
  result: ExecutionResult;
  executedAt: string | null;
}
export type ExecutionRunSummary = Omit<ExecutionRun, "results"> & { results: Record<string, ResultHeading> };

export function summarizeRun(run: ExecutionRun): ExecutionRunSummary {
  const results: Record<string, ResultHeading> = {};
  for (const [id, entry] of Object.entries(run.results)) results[id] = { result: entry.result, executedAt: entry.executedAt };
  return { ...run, results };
}
