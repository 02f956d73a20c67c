import { z } from "zod";
import { hasUnusableIds, renumberTestCasesAndTraceability } from "@/lib/generation/ids";
import {
  suiteAnalysisSchema,
  testCategorySchema,
  testSuiteSchema,
  type TestSuite,
} from "@/lib/generation/types";
import { aiProviderIdSchema } from "@/lib/settings/settings";
import { caseWithDefaultsSchema } from "@/lib/storage/stored-records";

export const IMPORT_ERROR_MESSAGE = "Couldn't import that file. It doesn't look like a Test Suite JSON export.";

export class SuiteImportError extends Error {
  constructor() {
    super(IMPORT_ERROR_MESSAGE);
    this.name = "SuiteImportError";
  }
}

const text = z.string().default("");

// A case as an export may hold it: members it lacks start as a case added by
// hand does; members of the wrong kind refuse the file.
const importedCaseSchema = caseWithDefaultsSchema;

const importedSuiteSchema = z.object({
  featureName: z.string(),
  module: text,
  provider: aiProviderIdSchema.catch("anthropic"),
  model: z.string().optional(),
  input: z
    .object({
      featureName: z.string().optional(),
      module: z.string().optional(),
      userStory: text,
      acceptanceCriteria: text,
      testingCategories: z.array(testCategorySchema).default([]),
    })
    .passthrough()
    .optional(),
  testCases: z.array(importedCaseSchema),
  // An analysis that does not read whole is left out, not the suite with it.
  analysis: suiteAnalysisSchema.optional().catch(undefined),
  generationDurationMs: z.number().optional(),
});

// Reads a suite export. The saved suite gets a new id and creation time and
// is live; its cases are trimmed like cases typed into the form, and ids that
// cannot serve as keys (blank or repeated) are renumbered.
export function parseSuiteImport(fileText: string, { id, createdAt }: { id: string; createdAt: string }): TestSuite {
  let raw: unknown;
  try {
    raw = JSON.parse(fileText);
  } catch {
    throw new SuiteImportError();
  }
  if (typeof raw !== "object" || raw === null || Array.isArray(raw)) throw new SuiteImportError();
  const parsed = importedSuiteSchema.safeParse(raw);
  if (!parsed.success) throw new SuiteImportError();
  const file = parsed.data;

  let testCases = file.testCases.map((testCase) => ({
    ...testCase,
    id: testCase.id.trim(),
    title: testCase.title.trim(),
    objective: testCase.objective.trim(),
    feature: testCase.feature.trim(),
    module: testCase.module.trim(),
    requirementReference: testCase.requirementReference.trim(),
    preconditions: testCase.preconditions.trim(),
    testData: testCase.testData.trim(),
    steps: testCase.steps.map((step) => step.trim()).filter((step) => step !== ""),
    expectedResults: testCase.expectedResults.trim(),
    notes: testCase.notes.trim(),
  }));
  let analysis = file.analysis;
  if (hasUnusableIds(testCases)) {
    const renumbered = renumberTestCasesAndTraceability(testCases, analysis?.traceability ?? []);
    testCases = renumbered.testCases;
    if (analysis) analysis = { ...analysis, traceability: renumbered.traceability };
  }

  const { input: fileInput, ...rest } = file;
  const input = {
    ...fileInput,
    featureName: fileInput?.featureName ?? file.featureName,
    module: fileInput?.module ?? file.module,
    userStory: fileInput?.userStory ?? "",
    acceptanceCriteria: fileInput?.acceptanceCriteria ?? "",
    testingCategories: fileInput?.testingCategories ?? [],
  };
  const suite = testSuiteSchema.safeParse({ ...rest, id, createdAt, deletedAt: null, input, testCases, analysis });
  if (!suite.success) throw new SuiteImportError();
  return suite.data;
}
