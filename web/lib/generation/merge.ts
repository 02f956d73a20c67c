import { renumberTestCasesAndTraceability, type IdMap } from "./ids";
import { foldKey } from "./normalize";
import type { ScenarioItem, TestCase, TestCategory, TraceabilityEntry } from "./types";

export interface CoverageLists {
  testCases: TestCase[];
  scenarios: ScenarioItem[];
  traceability: TraceabilityEntry[];
}

export interface MergedCoverage extends CoverageLists {
  // Old id to new id of the cases that existed before the merge, the keys
  // their stored run results are filed under.
  idMap: IdMap;
}

// Merges a numbered follow-up answer into what exists: new titles only,
// scenarios of the asked categories only, and the whole list renumbered.
export function mergeFollowUp(base: CoverageLists, extra: CoverageLists, categories: readonly TestCategory[]): MergedCoverage {
  const titles = new Set(base.testCases.map((testCase) => foldKey(testCase.title)));
  const dropped = new Set<string>();
  const keptCases: TestCase[] = [];
  for (const testCase of extra.testCases) {
    const key = foldKey(testCase.title);
    if (titles.has(key)) {
      dropped.add(testCase.id);
      continue;
    }
    titles.add(key);
    keptCases.push(testCase);
  }

  const scenarioTitles = new Set(base.scenarios.map((scenario) => foldKey(scenario.title)));
  const keptScenarios: ScenarioItem[] = [];
  for (const scenario of extra.scenarios) {
    const key = foldKey(scenario.title);
    if (!categories.includes(scenario.category) || scenarioTitles.has(key)) continue;
    scenarioTitles.add(key);
    keptScenarios.push(scenario);
  }

  const traceability = base.traceability.map((entry) => {
    const match = extra.traceability.find((candidate) => candidate.acceptanceCriterion === entry.acceptanceCriterion);
    if (!match) return entry;
    const ids = [...entry.testCaseIds];
    for (const id of match.testCaseIds) {
      if (!dropped.has(id) && !ids.includes(id)) ids.push(id);
    }
    return { ...entry, testCaseIds: ids };
  });

  const renumbered = renumberTestCasesAndTraceability([...base.testCases, ...keptCases], traceability);
  // The interim ids of the new cases never reached a run, so they stay out.
  const idMap: IdMap = new Map(base.testCases.map((testCase, index) => [testCase.id, renumbered.testCases[index].id]));
  return {
    testCases: renumbered.testCases,
    scenarios: [...base.scenarios, ...keptScenarios],
    traceability: renumbered.traceability,
    idMap,
  };
}
