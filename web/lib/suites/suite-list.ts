import type { TestSuite } from "@/lib/generation/types";
import type { TestSuiteSummary } from "@/lib/storage/types";
import type { SuiteSort } from "./constants";

type ListedSuite = Pick<TestSuiteSummary, "featureName" | "module" | "createdAt">;

export function filterAndSortSuites<S extends ListedSuite>(suites: readonly S[], search: string, sort: SuiteSort): S[] {
  const needle = search.trim().toLowerCase();
  const shown = needle === "" ? [...suites] : suites.filter((suite) => suiteMatches(suite, needle));
  switch (sort) {
    case "oldest":
      return shown.sort((a, b) => compareIso(a.createdAt, b.createdAt));
    case "nameAsc":
      return shown.sort((a, b) => a.featureName.localeCompare(b.featureName));
    case "nameDesc":
      return shown.sort((a, b) => b.featureName.localeCompare(a.featureName));
    default:
      return shown.sort((a, b) => compareIso(b.createdAt, a.createdAt));
  }
}

function suiteMatches(suite: ListedSuite, needle: string): boolean {
  return suite.featureName.toLowerCase().includes(needle) || (suite.module ?? "").toLowerCase().includes(needle);
}

const compareIso = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export function buildBlankSuite(name: string, module: string, id: string, createdAt: string): TestSuite {
  const featureName = name.trim();
  const moduleName = module.trim() || "General";
  return {
    id,
    featureName,
    module: moduleName,
    provider: "anthropic",
    createdAt,
    input: { featureName, module: moduleName, userStory: "", acceptanceCriteria: "", testingCategories: [] },
    testCases: [],
  };
}

export function duplicateSuite(suite: TestSuite, id: string, createdAt: string): TestSuite {
  return { ...structuredClone(suite), id, featureName: `${suite.featureName} (Copy)`, createdAt };
}
