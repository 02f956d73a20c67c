import { z } from "zod";
import { prioritySchema, severitySchema, testCategorySchema, testSuiteSchema, type TestSuite } from "@/lib/generation/types";
import type { TestSuiteSummary } from "./types";

// Cases of suites imported by earlier versions or edited by hand may lack
// members: each missing one takes the default of a case added by hand. A
// member of the wrong kind is still a fault. Members this version does not
// know are kept for the next write.
const text = z.string().default("");
// A case with every missing member at a hand-added case's default; imports
// read cases the same way.
export const caseWithDefaultsSchema = z.object({
  id: text,
  title: text,
  objective: text,
  feature: text,
  module: text,
  requirementReference: text,
  category: testCategorySchema.default("Functional"),
  priority: prioritySchema.default("Medium"),
  severity: severitySchema.default("Minor"),
  preconditions: text,
  testData: text,
  steps: z.array(z.string()).default([]),
  expectedResults: text,
  automationCandidate: z.boolean().default(false),
  notes: text,
});
const storedTestCaseSchema = caseWithDefaultsSchema.loose();

// What a stored suite may hold: the record schema, except that suites of
// earlier versions (and of the earlier edition's import) may lack a module,
// which the pages read as optional, and their cases may lack members.
export const storedTestSuiteSchema = testSuiteSchema.extend({
  module: z.string().optional(),
  testCases: z.array(storedTestCaseSchema),
});

// A list of a thousand suites is checked once, not again when completed: the
// provider's check of each freshly read record is kept for it.
const checkedSuites = new WeakMap<object, ReturnType<typeof storedTestSuiteSchema.safeParse>>();
export const storedTestSuiteCheck = {
  safeParse(value: unknown) {
    const checked = storedTestSuiteSchema.safeParse(value);
    if (checked.success && typeof value === "object" && value !== null) checkedSuites.set(value, checked);
    return checked;
  },
};

// The suite with its cases completed. Providers refuse rows that do not pass
// the check; anything else is handed on as it is.
export function completeStoredSuite(suite: TestSuite): TestSuite {
  const checked = checkedSuites.get(suite) ?? storedTestSuiteSchema.safeParse(suite);
  return checked.success ? { ...suite, testCases: withUniqueIds(checked.data.testCases) } : suite;
}

// Runs key their results by case id, so a blank or repeated id (a suite
// edited by hand) gets one of its own: "<id>-2", "-3", … in list order, the
// same on every read, so results recorded against it hold until the next
// write stores it.
// A summary as SQLite makes it from a stored record (see suiteSummarySql):
// null stands for a member the record lacks, and a case that is no object
// is null, which fails the check as the record's own check would.
const missingText = z
  .string()
  .nullable()
  .transform((value) => value ?? "");
export const storedSuiteSummarySchema = z.object({
  id: z.string(),
  featureName: z.string(),
  module: z
    .string()
    .nullable()
    .transform((value) => value ?? undefined),
  createdAt: z.string(),
  deletedAt: z.string().nullable(),
  analyzed: z.boolean(),
  testCases: z.array(z.tuple([missingText, missingText]).transform(([id, title]) => ({ id, title }))),
});

const isText = (value: unknown): value is string => typeof value === "string";
const isTextOrNull = (value: unknown): value is string | null => value === null || typeof value === "string";

// storedSuiteSummarySchema written out: every page load that lists suites
// checks a thousand summaries of twenty cases, which the schema takes some
// 50 ms to do before the engine has warmed up to it, and these loops a few.
// The same rules and the same result; undefined for a summary the schema
// refuses.
export function readStoredSummary(value: unknown): TestSuiteSummary | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const { id, featureName, module, createdAt, deletedAt, analyzed, testCases } = value as Record<string, unknown>;
  if (!isText(id) || !isText(featureName) || !isTextOrNull(module) || !isText(createdAt)) return undefined;
  if (!isTextOrNull(deletedAt) || typeof analyzed !== "boolean" || !Array.isArray(testCases)) return undefined;
  const headings: TestSuiteSummary["testCases"] = new Array(testCases.length);
  for (let i = 0; i < testCases.length; i++) {
    const pair: unknown = testCases[i];
    if (!Array.isArray(pair) || pair.length !== 2 || !isTextOrNull(pair[0]) || !isTextOrNull(pair[1])) return undefined;
    headings[i] = { id: pair[0] ?? "", title: pair[1] ?? "" };
  }
  return { id, featureName, module: module ?? undefined, createdAt, deletedAt, analyzed, testCases: headings };
}

// The summary of the suite completeStoredSuite gives: the same case ids.
export function completeStoredSummary(summary: TestSuiteSummary): TestSuiteSummary {
  return { ...summary, testCases: withUniqueIds(summary.testCases) };
}

function withUniqueIds<T extends { id: string }>(cases: T[]): T[] {
  const taken = new Set(cases.map((testCase) => testCase.id));
  const seen = new Set<string>();
  return cases.map((testCase) => {
    if (testCase.id !== "" && !seen.has(testCase.id)) {
      seen.add(testCase.id);
      return testCase;
    }
    const base = testCase.id || "TC";
    let n = 2;
    while (taken.has(`${base}-${n}`)) n++;
    const id = `${base}-${n}`;
    taken.add(id);
    seen.add(id);
    return { ...testCase, id };
  });
}

// Settings records are completed where they are used, field by field, so a
// stored one need only be an object.
export const storedSettingsSchema = z.looseObject({});
