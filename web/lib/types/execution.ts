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

// Stored runs are read through these schemas, and rows may have been written
// by older versions or edited by hand: a member that is missing or of the
// wrong kind takes its default instead of failing the whole list. Only what a
// run cannot exist without (its id, its suite, a readable start time) is
// required.
const text = (fallback = "") => z.string().catch(fallback);
const isTime = (value: string) => !Number.isNaN(Date.parse(value));
const timeOrNull = z.string().refine(isTime).nullable().catch(null);
const texts = z
  .array(z.unknown())
  .catch([])
  .transform((items) => items.filter((item): item is string => typeof item === "string"));

export const stepResultSchema = z.object({
  stepIndex: z.number().int().nonnegative(),
  actual: z.string(),
});
export type StepResult = z.infer<typeof stepResultSchema>;

// Sorted by step index, at most one per index (the last one read wins).
const stepResultsSchema = z
  .array(z.unknown())
  .catch([])
  .transform((items) => {
    const byIndex = new Map<number, StepResult>();
    for (const item of items) {
      const parsed = stepResultSchema.safeParse(item);
      if (parsed.success) byIndex.set(parsed.data.stepIndex, parsed.data);
    }
    return [...byIndex.values()].sort((a, b) => a.stepIndex - b.stepIndex);
  });

export const testCaseExecutionSchema = z.object({
  // Equal to its key in the run's results.
  testCaseId: z.string(),
  result: executionResultSchema.catch("no_run"),
  actualResult: text(),
  defectRef: text(),
  notes: text(),
  stepResults: stepResultsSchema,
  // Ids of Evidence Vault items.
  evidenceIds: texts,
  // Set at every save of the entry.
  executedAt: timeOrNull,
});
export type TestCaseExecution = z.infer<typeof testCaseExecutionSchema>;

// Keyed by test-case id; a case never saved in the run has no entry. An entry
// that is not a record is dropped, and each entry names the key it is under.
const resultsSchema = z
  .record(z.string(), z.unknown())
  .catch({})
  .transform((entries) => {
    const results: Record<string, TestCaseExecution> = {};
    for (const [key, entry] of Object.entries(entries)) {
      if (typeof entry !== "object" || entry === null || Array.isArray(entry)) continue;
      const parsed = testCaseExecutionSchema.safeParse({ ...entry, testCaseId: key });
      if (parsed.success) results[key] = parsed.data;
    }
    return results;
  });

// Fields in the order they are written, which is the order of the stored JSON.
export const executionRunSchema = z.object({
  id: z.string().min(1),
  suiteId: z.string(),
  name: text(),
  status: runStatusSchema.catch("in_progress"),
  environment: text(DEFAULT_RUN_ENVIRONMENT),
  buildVersion: text(),
  browserDevice: text(),
  tester: text(),
  tags: texts,
  notes: text(),
  startedAt: z.string().refine(isTime, "startedAt is not a time"),
  completedAt: timeOrNull,
  results: resultsSchema,
  archivedAt: timeOrNull,
  deletedAt: timeOrNull,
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
