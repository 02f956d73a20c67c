import { abortError } from "@/lib/host/abort";
import {
  ACCURACY_REVIEW_TASK,
  ANALYSIS_TASK,
  BUG_REPORT_TASK,
  runModelTask,
  type AccuracyIssue,
  type AnalysisInput,
  type BugReportContext,
  type BugReportDraft,
  type QaAnalysis,
} from "@/lib/providers";
import type { AppSettings } from "@/lib/settings/settings";
import { hasUnusableIds, numberAfter, renumberTestCasesAndTraceability } from "./ids";
import { mergeFollowUp, type MergedCoverage } from "./merge";
import { normalizeTestCases, reconcileTraceability } from "./normalize";
import type { GenerateForm, TestCategory, TestSuite } from "./types";

// At most this many extra requests for categories the first answer missed.
const FOLLOW_UP_ROUNDS = 2;

export async function requestAnalysis(input: AnalysisInput, settings: AppSettings, signal?: AbortSignal): Promise<QaAnalysis> {
  const answer = await runModelTask(ANALYSIS_TASK, input, settings, signal);
  return reconcileTraceability({ ...answer, testCases: normalizeTestCases(answer.testCases) }, input);
}

function missingCategories(form: GenerateForm, analysis: QaAnalysis): TestCategory[] {
  const covered = new Set(analysis.testCases.map((testCase) => testCase.category));
  return form.testingCategories.filter((category) => !covered.has(category));
}

async function followUp(
  base: Pick<QaAnalysis, "testCases" | "scenarios" | "traceability">,
  input: AnalysisInput,
  categories: TestCategory[],
  settings: AppSettings,
  signal?: AbortSignal,
): Promise<MergedCoverage> {
  const answer = await requestAnalysis(
    { ...input, testingCategories: categories, existingTestCaseTitles: base.testCases.map((testCase) => testCase.title) },
    settings,
    signal,
  );
  const numbered = numberAfter(base.testCases, answer);
  return mergeFollowUp(base, { ...numbered, scenarios: answer.scenarios }, categories);
}

export async function runGenerateQaAnalysis(form: GenerateForm, settings: AppSettings, signal?: AbortSignal): Promise<QaAnalysis> {
  let result = await requestAnalysis(form, settings, signal);
  // The model's own ids stay unless they cannot serve as keys.
  if (hasUnusableIds(result.testCases)) {
    const renumbered = renumberTestCasesAndTraceability(result.testCases, result.traceability);
    result = { ...result, testCases: renumbered.testCases, traceability: renumbered.traceability };
  }
  for (let round = 0; round < FOLLOW_UP_ROUNDS; round++) {
    const missing = missingCategories(form, result);
    if (missing.length === 0) break;
    try {
      const merged = await followUp(result, form, missing, settings, signal);
      result = { ...result, testCases: merged.testCases, scenarios: merged.scenarios, traceability: merged.traceability };
    } catch {
      // A failed follow-up leaves the answer as it is; a cancel does not.
      if (signal?.aborted) throw abortError(signal);
      break;
    }
  }
  if (signal?.aborted) throw abortError(signal);
  return result;
}

function analysisInputOf(suite: TestSuite): AnalysisInput {
  const input = suite.input;
  return {
    featureName: input.featureName,
    module: input.module,
    requirementRef: input.requirementRef ?? "",
    userStory: input.userStory,
    acceptanceCriteria: input.acceptanceCriteria,
    businessRules: input.businessRules ?? "",
    additionalContext: input.additionalContext ?? "",
    apiDocumentation: input.apiDocumentation ?? "",
    uiNotes: input.uiNotes ?? "",
    testingCategories: input.testingCategories,
    testCaseFormat: input.testCaseFormat ?? "standard",
  };
}

// The caller writes the lists back into the suite and carries `idMap` to the
// suite's stored runs, whose results are keyed by the old ids.
export function generateAdditionalCategoryCoverage(
  suite: TestSuite,
  categories: TestCategory[],
  settings: AppSettings,
  signal?: AbortSignal,
): Promise<MergedCoverage> {
  const base = {
    testCases: suite.testCases,
    scenarios: suite.analysis?.scenarios ?? [],
    traceability: suite.analysis?.traceability ?? [],
  };
  return followUp(base, analysisInputOf(suite), categories, settings, signal);
}

export function reviewTestCaseAccuracy(suite: TestSuite, settings: AppSettings, signal?: AbortSignal): Promise<AccuracyIssue[]> {
  const input = suite.input;
  return runModelTask(
    ACCURACY_REVIEW_TASK,
    {
      featureName: suite.featureName,
      userStory: input.userStory ?? "",
      acceptanceCriteria: input.acceptanceCriteria ?? "",
      businessRules: input.businessRules ?? "",
      additionalContext: input.additionalContext ?? "",
      apiDocumentation: input.apiDocumentation ?? "",
      uiNotes: input.uiNotes ?? "",
      testCases: suite.testCases.map((testCase) => ({
        id: testCase.id,
        title: testCase.title,
        objective: testCase.objective,
        category: testCase.category,
        preconditions: testCase.preconditions,
        testData: testCase.testData,
        steps: testCase.steps,
        expectedResults: testCase.expectedResults,
      })),
    },
    settings,
    signal,
  );
}

export function draftBugReport(context: BugReportContext, settings: AppSettings, signal?: AbortSignal): Promise<BugReportDraft> {
  return runModelTask(BUG_REPORT_TASK, context, settings, signal);
}
