import type { TestCase } from "@/lib/generation/types";
import { PRIORITY_RANK, SEVERITY_RANK, type TestCaseSort } from "./constants";

export const ALL = "all";

export interface TestCaseFilters {
  search: string;
  category: string;
  severity: string;
  priority: string;
  automation: "yes" | "no" | typeof ALL;
}

export type TestCaseFilterKey = Exclude<keyof TestCaseFilters, "search">;

export const DEFAULT_TEST_CASE_FILTERS: Readonly<TestCaseFilters> = Object.freeze({
  search: "",
  category: ALL,
  severity: ALL,
  priority: ALL,
  automation: ALL,
});

export function applyTestCaseFilters<T extends TestCase>(testCases: readonly T[], filters: TestCaseFilters): T[] {
  const search = filters.search.trim().toLowerCase();
  return testCases.filter((testCase) => {
    if (
      search !== "" &&
      ![testCase.id, testCase.title, testCase.objective, testCase.category].some((text) => text.toLowerCase().includes(search))
    )
      return false;
    if (filters.category !== ALL && testCase.category !== filters.category) return false;
    if (filters.priority !== ALL && testCase.priority !== filters.priority) return false;
    if (filters.severity !== ALL && testCase.severity !== filters.severity) return false;
    if (filters.automation === "yes" && !testCase.automationCandidate) return false;
    if (filters.automation === "no" && testCase.automationCandidate) return false;
    return true;
  });
}

export function isFilterActive(filters: TestCaseFilters): boolean {
  return (
    filters.search.trim() !== "" ||
    filters.category !== ALL ||
    filters.severity !== ALL ||
    filters.priority !== ALL ||
    filters.automation !== ALL
  );
}

export function toggleFilterValue<K extends TestCaseFilterKey>(filters: TestCaseFilters, key: K, value: TestCaseFilters[K]): TestCaseFilters {
  return { ...filters, [key]: filters[key] === value ? ALL : value };
}

const compareText = (a: string, b: string) => a.localeCompare(b);

// Array.prototype.sort is stable, so equal ranks keep the suite's order.
export function sortTestCases<T extends TestCase>(testCases: readonly T[], sort: TestCaseSort): T[] {
  const list = [...testCases];
  switch (sort) {
    case "priority":
      return list.sort((a, b) => PRIORITY_RANK[a.priority] - PRIORITY_RANK[b.priority]);
    case "severity":
      return list.sort((a, b) => SEVERITY_RANK[a.severity] - SEVERITY_RANK[b.severity]);
    case "titleAsc":
      return list.sort((a, b) => compareText(a.title, b.title));
    case "titleDesc":
      return list.sort((a, b) => compareText(b.title, a.title));
    default:
      return list;
  }
}
