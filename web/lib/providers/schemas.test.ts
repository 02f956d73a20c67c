import { describe, expect, test } from "vitest";
import { z } from "zod";
import { TEST_CATEGORIES } from "@/lib/generation/types";
import { fakeAnalysis } from "../../../tests/fakes/model-chat.mjs";
import { toGeminiSchema } from "./gemini-provider";
import {
  ACCURACY_REVIEW_JSON_SCHEMA,
  BUG_REPORT_JSON_SCHEMA,
  KANBAN_SUMMARY_JSON_SCHEMA,
  QA_ANALYSIS_JSON_SCHEMA,
  TEST_CASE_JSON_SCHEMA,
  accuracyReviewSchema,
  bugReportDraftSchema,
  kanbanSummarySchema,
  qaAnalysisSchema,
  type JsonSchema,
} from "./schemas";
import { testCaseSchema } from "@/lib/generation/types";

const SCHEMAS: [string, JsonSchema, z.ZodType][] = [
  ["test case", TEST_CASE_JSON_SCHEMA, testCaseSchema],
  ["analysis", QA_ANALYSIS_JSON_SCHEMA, qaAnalysisSchema],
  ["accuracy review", ACCURACY_REVIEW_JSON_SCHEMA, accuracyReviewSchema],
  ["bug report", BUG_REPORT_JSON_SCHEMA, bugReportDraftSchema],
  ["board summary", KANBAN_SUMMARY_JSON_SCHEMA, kanbanSummarySchema],
];

function objects(schema: unknown, out: Record<string, unknown>[] = []): Record<string, unknown>[] {
  if (Array.isArray(schema)) schema.forEach((item) => objects(item, out));
  else if (schema && typeof schema === "object") {
    const record = schema as Record<string, unknown>;
    if (record.type === "object") out.push(record);
    Object.values(record).forEach((value) => objects(value, out));
  }
  return out;
}

describe("JSON schemas", () => {
  test.each(SCHEMAS)("the %s schema and its validation schema agree member for member, in order", (_name, json, zod) => {
    const { $schema: _dialect, ...derived } = z.toJSONSchema(zod) as Record<string, unknown>;
    // Compared as text, so member order counts too.
    expect(JSON.stringify(derived)).toBe(JSON.stringify(json));
  });

  test.each(SCHEMAS)("every object of the %s schema reads type, properties, required, additionalProperties", (_name, json) => {
    for (const object of objects(json)) {
      expect(Object.keys(object)).toEqual(["type", "properties", "required", "additionalProperties"]);
      expect(object.required).toEqual(Object.keys(object.properties as object));
      expect(object.additionalProperties).toBe(false);
    }
  });

  test("member lists and enumerations are in their fixed order", () => {
    const testCase = TEST_CASE_JSON_SCHEMA.properties as Record<string, { enum?: string[] }>;
    expect(Object.keys(testCase)).toEqual([
      "id", "title", "objective", "feature", "module", "requirementReference", "category", "priority",
      "severity", "preconditions", "testData", "steps", "expectedResults", "automationCandidate", "notes",
    ]);
    expect(testCase.category.enum).toEqual([...TEST_CATEGORIES]);
    expect(testCase.priority.enum).toEqual(["High", "Medium", "Low"]);
    expect(testCase.severity.enum).toEqual(["Critical", "Major", "Minor", "Trivial"]);
    expect(Object.keys(QA_ANALYSIS_JSON_SCHEMA.properties as object)).toEqual([
      "summary", "businessRules", "gaps", "risks", "scenarios", "testCases", "traceability",
    ]);
    expect(Object.keys(BUG_REPORT_JSON_SCHEMA.properties as object)).toEqual([
      "title", "description", "stepsToReproduce", "expectedResult", "actualResult", "severity",
    ]);
  });

  test("the schemas are frozen so no request can change them for the next", () => {
    expect(Object.isFrozen((QA_ANALYSIS_JSON_SCHEMA.properties as Record<string, object>).risks)).toBe(true);
  });

  test("the Gemini form of the review schema drops additionalProperties and upper-cases types only", () => {
    expect(toGeminiSchema(ACCURACY_REVIEW_JSON_SCHEMA)).toEqual({
      type: "OBJECT",
      properties: {
        issues: {
          type: "ARRAY",
          items: {
            type: "OBJECT",
            properties: { testCaseId: { type: "STRING" }, issue: { type: "STRING" } },
            required: ["testCaseId", "issue"],
          },
        },
      },
      required: ["issues"],
    });
    const bug = toGeminiSchema(BUG_REPORT_JSON_SCHEMA) as { properties: { severity: unknown } };
    expect(bug.properties.severity).toEqual({ type: "STRING", enum: ["Critical", "Major", "Minor", "Trivial"] });
    expect(JSON.stringify(toGeminiSchema(QA_ANALYSIS_JSON_SCHEMA))).not.toContain("additionalProperties");
  });
});

describe("validation", () => {
  const valid = () => fakeAnalysis({ categories: ["Functional"], criteria: ["A"], casesPerCategory: 1 });

  test.each([
    ["a test case category outside the eleven", (a: any) => (a.testCases[0].category = "Performance"), "testCases.0.category"],
    ["a test case without notes", (a: any) => delete a.testCases[0].notes, "testCases.0.notes"],
    ["a risk level of Critical", (a: any) => (a.risks[0].level = "Critical"), "risks.0.level"],
    ["steps that are not a list", (a: any) => (a.testCases[0].steps = "Open"), "testCases.0.steps"],
    ["a flag given as text", (a: any) => (a.testCases[0].automationCandidate = "true"), "testCases.0.automationCandidate"],
  ])("fails for %s", (_label, spoil, path) => {
    const answer = valid();
    spoil(answer);
    const result = qaAnalysisSchema.safeParse(answer);
    expect(result.success).toBe(false);
    expect(result.error?.issues.map((issue) => issue.path.join("."))).toContain(path);
  });

  test("drops members the schema does not name", () => {
    const answer = valid();
    answer.extra = "x";
    answer.testCases[0].confidence = 0.9;
    const parsed = qaAnalysisSchema.parse(answer);
    expect(parsed).not.toHaveProperty("extra");
    expect(parsed.testCases[0]).not.toHaveProperty("confidence");
    expect(Object.keys(parsed.testCases[0])).toEqual(Object.keys(TEST_CASE_JSON_SCHEMA.properties as object));
  });
});
