import type { IdMap } from "@/lib/generation/ids";
import type { ExecutionRun, TestCaseExecution } from "@/lib/types/execution";

// Results of a run are keyed by test-case id, so a renumbered suite takes its
// runs along. Results of ids the map does not know stay, unless a renumbered
// case now holds that id: they would be read as that case's result.
export function renumberRunResults(run: ExecutionRun, idMap: IdMap): ExecutionRun {
  const taken = new Set(idMap.values());
  const results: Record<string, TestCaseExecution> = {};
  let changed = false;
  for (const [key, result] of Object.entries(run.results)) {
    const next = idMap.get(key);
    if (next === undefined) {
      if (taken.has(key)) changed = true;
      else results[key] = result;
      continue;
    }
    if (next !== key || result.testCaseId !== next) changed = true;
    results[next] = { ...result, testCaseId: next };
  }
  return changed ? { ...run, results } : run;
}
