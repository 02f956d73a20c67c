import type { SuiteHeadings, TestCaseHeading, TestSuiteSummary } from "@/lib/storage/types";
import { z } from "zod";
import { prioritySchema, severitySchema, testCategorySchema, type TestCase, type TestSuite } from "@/lib/generation/types";

// Suites reach the execution screens as stored, and an imported file from an
// older version or a hand-edited row may lack titles, steps or severities.
// Every execution view reads suites through `executionSuite`, so a missing
// member is a default here rather than a crash or a NaN further on.
const text = z.string().catch("");

const executionCaseSchema = z.object({
  id: z
    .string()
    .catch("")
    .transform((id) => id.trim()),
  title: text,
  objective: text,
  feature: text,
  module: text,
  requirementReference: text,
  category: testCategorySchema.catch("Functional"),
  priority: prioritySchema.catch("Medium"),
  severity: severitySchema.catch("Minor"),
  preconditions: text,
  testData: text,
  steps: z
    .array(z.unknown())
    .catch([])
    .transform((steps) => steps.filter((step): step is string => typeof step === "string")),
  expectedResults: text,
  automationCandidate: z.boolean().catch(false),
  notes: text,
});

function executionCase(raw: unknown): TestCase | null {
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) return null;
  const parsed = executionCaseSchema.safeParse(raw);
  return parsed.success ? { ...(raw as TestCase), ...parsed.data } : null;
}

const normalized = new WeakMap<TestSuite, TestSuite>();

// The suite with complete test cases; the same object for the same suite, so
// derived lists keep their identity. Cases keep their ids as given: results
// are keyed by them (the suites store already gives repeated ids their own).
export function executionSuite(suite: TestSuite): TestSuite {
  const known = normalized.get(suite);
  if (known) return known;
  const rawCases: unknown = suite.testCases;
  const testCases = Array.isArray(rawCases) ? rawCases.map(executionCase).filter((testCase) => testCase !== null) : [];
  const featureName = typeof suite.featureName === "string" ? suite.featureName : "";
  const module = typeof suite.module === "string" ? suite.module : "";
  const unchanged =
    featureName === suite.featureName &&
    module === suite.module &&
    Array.isArray(rawCases) &&
    testCases.length === rawCases.length &&
    testCases.every((testCase, index) => sameCase(testCase, rawCases[index] as TestCase));
  const result = unchanged ? suite : { ...suite, featureName, module, testCases };
  normalized.set(suite, result);
  return result;
}

function sameCase(normal: TestCase, raw: TestCase): boolean {
  return (Object.keys(normal) as (keyof TestCase)[]).every((key) =>
    key === "steps" ? normal.steps.length === raw.steps?.length && normal.steps.every((s, i) => s === raw.steps[i]) : normal[key] === raw[key],
  );
}

// A summary as the execution views read it, read the way executionSuite reads
// the whole record: ids trimmed, titles and the module texts. So counts over a
// summary and over its whole suite key the same results.
export interface ExecutionSummary extends TestSuiteSummary {
  module: string;
}

const normalizedSummaries = new WeakMap<TestSuiteSummary, ExecutionSummary>();

export function executionSummary(summary: TestSuiteSummary): ExecutionSummary {
  const known = normalizedSummaries.get(summary);
  if (known) return known;
  const headings = (testCase: TestCaseHeading): TestCaseHeading => {
    const id = typeof testCase.id === "string" ? testCase.id.trim() : "";
    const title = typeof testCase.title === "string" ? testCase.title : "";
    return id === testCase.id && title === testCase.title ? testCase : { id, title };
  };
  const testCases = summary.testCases.map(headings);
  const module = typeof summary.module === "string" ? summary.module : "";
  const unchanged = module === summary.module && testCases.every((testCase, index) => testCase === summary.testCases[index]);
  const result: ExecutionSummary = unchanged ? (summary as ExecutionSummary) : { ...summary, module, testCases };
  normalizedSummaries.set(summary, result);
  return result;
}

export function testCaseIds(suite: SuiteHeadings | null | undefined): string[] {
  return suite ? suite.testCases.map((testCase) => testCase.id) : [];
}
