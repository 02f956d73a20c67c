import { z } from "zod";
import {
  LEVELS,
  SEVERITIES,
  TEST_CATEGORIES,
  requirementSummarySchema,
  riskItemSchema,
  scenarioItemSchema,
  severitySchema,
  testCaseSchema,
  traceabilityEntrySchema,
} from "@/lib/generation/types";

// JSON schemas sent to the providers. Every object is written with its members
// in the order type, properties, required, additionalProperties, and uses no
// other keywords, since some providers accept only a small subset.
export type JsonSchema = { readonly [key: string]: unknown };

const text = (): JsonSchema => ({ type: "string" });
const oneOf = (values: readonly string[]): JsonSchema => ({ type: "string", enum: [...values] });
const list = (items: JsonSchema): JsonSchema => ({ type: "array", items });
const flag = (): JsonSchema => ({ type: "boolean" });
const object = (properties: Record<string, JsonSchema>): JsonSchema => ({
  type: "object",
  properties,
  required: Object.keys(properties),
  additionalProperties: false,
});

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

export const TEST_CASE_JSON_SCHEMA: JsonSchema = deepFreeze(
  object({
    id: text(),
    title: text(),
    objective: text(),
    feature: text(),
    module: text(),
    requirementReference: text(),
    category: oneOf(TEST_CATEGORIES),
    priority: oneOf(LEVELS),
    severity: oneOf(SEVERITIES),
    preconditions: text(),
    testData: text(),
    steps: list(text()),
    expectedResults: text(),
    automationCandidate: flag(),
    notes: text(),
  }),
);

export const QA_ANALYSIS_JSON_SCHEMA: JsonSchema = deepFreeze(
  object({
    summary: object({
      featureName: text(),
      objective: text(),
      primaryActors: list(text()),
      affectedModules: list(text()),
      mainWorkflow: text(),
    }),
    businessRules: list(text()),
    gaps: list(text()),
    risks: list(
      object({
        area: text(),
        level: oneOf(LEVELS),
        explanation: text(),
        likelihood: oneOf(LEVELS),
        impact: oneOf(LEVELS),
        mitigation: text(),
      }),
    ),
    scenarios: list(object({ title: text(), description: text(), category: oneOf(TEST_CATEGORIES) })),
    testCases: list(TEST_CASE_JSON_SCHEMA),
    traceability: list(object({ acceptanceCriterion: text(), testCaseIds: list(text()) })),
  }),
);

export const ACCURACY_REVIEW_JSON_SCHEMA: JsonSchema = deepFreeze(
  object({ issues: list(object({ testCaseId: text(), issue: text() })) }),
);

export const BUG_REPORT_JSON_SCHEMA: JsonSchema = deepFreeze(
  object({
    title: text(),
    description: text(),
    stepsToReproduce: list(text()),
    expectedResult: text(),
    actualResult: text(),
    severity: oneOf(SEVERITIES),
  }),
);

export const KANBAN_SUMMARY_JSON_SCHEMA: JsonSchema = deepFreeze(
  object({ summary: text(), highlights: list(text()) }),
);

// Validation schemas: the same members as above; z.object drops members it
// does not name instead of failing on them.
export const qaAnalysisSchema = z.object({
  summary: requirementSummarySchema,
  businessRules: z.array(z.string()),
  gaps: z.array(z.string()),
  risks: z.array(riskItemSchema),
  scenarios: z.array(scenarioItemSchema),
  testCases: z.array(testCaseSchema),
  traceability: z.array(traceabilityEntrySchema),
});
export type QaAnalysis = z.infer<typeof qaAnalysisSchema>;

export const accuracyIssueSchema = z.object({
  testCaseId: z.string(),
  issue: z.string(),
});
export type AccuracyIssue = z.infer<typeof accuracyIssueSchema>;

export const accuracyReviewSchema = z.object({ issues: z.array(accuracyIssueSchema) });
export type AccuracyReview = z.infer<typeof accuracyReviewSchema>;

export const bugReportDraftSchema = z.object({
  title: z.string(),
  description: z.string(),
  stepsToReproduce: z.array(z.string()),
  expectedResult: z.string(),
  actualResult: z.string(),
  severity: severitySchema,
});
export type BugReportDraft = z.infer<typeof bugReportDraftSchema>;

export const kanbanSummarySchema = z.object({
  summary: z.string(),
  highlights: z.array(z.string()),
});
export type KanbanSummary = z.infer<typeof kanbanSummarySchema>;
