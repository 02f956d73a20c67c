import { z } from "zod";

export const RUN_STATUSES = ["in_progress", "completed"] as const;
export const runStatusSchema = z.enum(RUN_STATUSES);
export type RunStatus = z.infer<typeof runStatusSchema>;

export const EXECUTION_RESULTS = ["pass", "fail", "blocked", "no_run", "na"] as const;
export const executionResultSchema = z.enum(EXECUTION_RESULTS);
export type ExecutionResult = z.infer<typeof executionResultSchema>;

export const RUN_ENVIRONMENTS = ["Development", "QA", "UAT", "Production"] as const;

export const stepResultSchema = z.object({
  stepIndex: z.number(),
  actual: z.string(),
});
export type StepResult = z.infer<typeof stepResultSchema>;

export const testCaseExecutionSchema = z.object({
  testCaseId: z.string(),
  result: executionResultSchema,
  actualResult: z.string(),
  defectRef: z.string(),
  notes: z.string(),
  stepResults: z.array(stepResultSchema),
  evidenceIds: z.array(z.string()),
  executedAt: z.string().nullable(),
});
export type TestCaseExecution = z.infer<typeof testCaseExecutionSchema>;

// Fields in the order they are written, which is the order of the stored JSON.
export const executionRunSchema = z.object({
  id: z.string(),
  suiteId: z.string(),
  name: z.string(),
  status: runStatusSchema,
  environment: z.string(),
  buildVersion: z.string(),
  browserDevice: z.string(),
  tester: z.string(),
  tags: z.array(z.string()),
  notes: z.string(),
  startedAt: z.string(),
  completedAt: z.string().nullable(),
  // Keyed by test-case id; a case never saved in the run has no entry.
  results: z.record(z.string(), testCaseExecutionSchema),
  archivedAt: z.string().nullable(),
  deletedAt: z.string().nullable(),
});
export type ExecutionRun = z.infer<typeof executionRunSchema>;
