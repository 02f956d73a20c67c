import type { IdMap } from "@/lib/generation/ids";
import { renumberTestCasesAndTraceability } from "@/lib/generation/ids";
import type { MergedCoverage } from "@/lib/generation/merge";
import type { ScenarioItem, TestCase, TestCategory, TestSuite, TraceabilityEntry } from "@/lib/generation/types";
import type { AppSettings } from "@/lib/settings/settings";
import { findDuplicateTitleGroups, missingRequestedCategories } from "./insights";

export interface OptimizationProposal {
  // The suite as it was when the optimization started.
  suite: TestSuite;
  duplicatesToRemove: TestCase[];
  addedTestCases: TestCase[];
  missingCategories: TestCategory[];
  finalTestCases: TestCase[];
  finalScenarios: ScenarioItem[];
  finalTraceability: TraceabilityEntry[];
  // Old id to final id of every case that stays, for the suite's runs.
  idMap: IdMap;
}

export type CoverageRequest = (suite: TestSuite, categories: TestCategory[], settings: AppSettings) => Promise<MergedCoverage>;

// Null when there is nothing to remove and nothing to add.
export async function proposeOptimization(
  suite: TestSuite,
  settings: AppSettings,
  requestCoverage: CoverageRequest,
): Promise<OptimizationProposal | null> {
  const duplicatesToRemove = findDuplicateTitleGroups(suite.testCases).flatMap((group) => group.slice(1));
  const removed = new Set<TestCase>(duplicatesToRemove);
  const kept = suite.testCases.filter((testCase) => !removed.has(testCase));
  const keptIds = new Set(kept.map((testCase) => testCase.id));
  const removedIds = new Set(duplicatesToRemove.map((testCase) => testCase.id).filter((id) => !keptIds.has(id)));

  let testCases = kept;
  let scenarios = suite.analysis?.scenarios ?? [];
  let traceability = (suite.analysis?.traceability ?? []).map((entry) => ({
    ...entry,
    testCaseIds: entry.testCaseIds.filter((id) => !removedIds.has(id)),
  }));
  if (duplicatesToRemove.length > 0) {
    const renumbered = renumberTestCasesAndTraceability(kept, traceability);
    testCases = renumbered.testCases;
    traceability = renumbered.traceability;
  }

  const missingCategories = missingRequestedCategories(suite, testCases);
  let addedTestCases: TestCase[] = [];
  if (missingCategories.length > 0) {
    const base: TestSuite = {
      ...suite,
      testCases,
      analysis: suite.analysis ? { ...suite.analysis, scenarios, traceability } : undefined,
    };
    const result = await requestCoverage(base, missingCategories, settings);
    addedTestCases = result.testCases.slice(testCases.length);
    testCases = result.testCases;
    scenarios = result.scenarios;
    traceability = result.traceability;
  }

  if (duplicatesToRemove.length === 0 && addedTestCases.length === 0) return null;
  // Both renumberings keep the order, so the kept cases lead the final list.
  const idMap: IdMap = new Map(kept.map((testCase, index) => [testCase.id, testCases[index].id]));
  return {
    suite,
    duplicatesToRemove,
    addedTestCases,
    missingCategories,
    finalTestCases: testCases,
    finalScenarios: scenarios,
    finalTraceability: traceability,
    idMap,
  };
}

// The model worked from the cases as they were; edits made meanwhile must not
// be overwritten by its result.
export function casesChangedSince(proposal: Pick<OptimizationProposal, "suite">, current: TestSuite): boolean {
  const before = proposal.suite;
  return (
    JSON.stringify(before.testCases) !== JSON.stringify(current.testCases) ||
    JSON.stringify(before.analysis?.traceability ?? null) !== JSON.stringify(current.analysis?.traceability ?? null)
  );
}

// The suite with the proposal applied; every other field as it is now.
export function applyOptimization(current: TestSuite, proposal: OptimizationProposal): TestSuite {
  return {
    ...current,
    testCases: proposal.finalTestCases,
    analysis: current.analysis
      ? { ...current.analysis, scenarios: proposal.finalScenarios, traceability: proposal.finalTraceability }
      : current.analysis,
  };
}
