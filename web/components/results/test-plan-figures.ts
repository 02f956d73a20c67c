import type { Level, ScenarioItem, TestCase, TestCategory, TestSuite, TraceabilityEntry } from "@/lib/generation/types";
import { PRIORITY_RANK, SEVERITY_RANK } from "@/lib/suites/constants";

export type TabValue = "overview" | "scenarios" | "test-cases" | "coverage";

export const SECTION_TABS = {
  "section-generation-overview": "overview",
  "section-requirement-summary": "overview",
  "section-business-rules": "overview",
  "section-requirement-gaps": "overview",
  "section-risk-assessment": "overview",
  "section-scenarios": "scenarios",
  "section-test-cases": "test-cases",
  "section-coverage": "coverage",
} as const satisfies Record<string, TabValue>;
export type SectionId = keyof typeof SECTION_TABS;

export const FLASH_MS = 1_600;


export const percent = (part: number, whole: number) => (whole === 0 ? 0 : Math.round((part / whole) * 100));

export interface Coverage {
  entries: number;
  covered: number;
  percent: number;
  // Distinct ids named over all entries.
  testCaseCount: number;
}

export function traceabilityCoverage(traceability: readonly TraceabilityEntry[]): Coverage {
  const covered = traceability.filter((entry) => entry.testCaseIds.length > 0).length;
  const ids = new Set(traceability.flatMap((entry) => entry.testCaseIds));
  return { entries: traceability.length, covered, percent: percent(covered, traceability.length), testCaseCount: ids.size };
}

export function missingCategories(suite: Pick<TestSuite, "input" | "testCases">): TestCategory[] {
  const present = new Set(suite.testCases.map((testCase) => testCase.category));
  return suite.input.testingCategories.filter((category) => !present.has(category));
}

export function highestRisk(risks: readonly { level: Level }[]): Level | null {
  for (const level of ["High", "Medium", "Low"] as const) if (risks.some((risk) => risk.level === level)) return level;
  return null;
}

export const countHighOrCritical = (testCases: readonly TestCase[]) =>
  testCases.filter((testCase) => testCase.priority === "High" || testCase.severity === "Critical").length;

// Distinct values with their counts, in order of first appearance.
export function countByFirstAppearance<T>(items: readonly T[], key: (item: T) => string): { value: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const item of items) counts.set(key(item), (counts.get(key(item)) ?? 0) + 1);
  return [...counts].map(([value, count]) => ({ value, count }));
}

export function missingCoverageTexts(categories: readonly string[]): { title: string; detail: string } {
  const one = categories.length === 1;
  return {
    title: `Missing coverage in ${categories.length} requested ${one ? "category" : "categories"}`,
    detail: `${categories.join(", ")} ${one ? "was" : "were"} requested at generation but ${one ? "has" : "have"} no test cases yet.`,
  };
}

export function gapsClipboardText(featureName: string, gaps: readonly string[]): string {
  const lines = gaps.map((gap, index) => `${index + 1}. ${gap}`);
  return [`Questions for ${featureName} — need clarification before testing:`, "", ...lines].join("\n");
}

export function matchesScenario(scenario: Partial<ScenarioItem>, query: string): boolean {
  const needle = query.trim().toLowerCase();
  if (needle === "") return true;
  return [scenario.title, scenario.description, scenario.category].some((text) => (text ?? "").toLowerCase().includes(needle));
}

export function groupScenarios(scenarios: readonly ScenarioItem[], query: string): { category: string; scenarios: ScenarioItem[] }[] {
  const groups = new Map<string, ScenarioItem[]>();
  for (const scenario of scenarios) {
    if (!matchesScenario(scenario, query)) continue;
    // Stored scenarios may predate the required category.
    const category = (scenario.category as string | undefined) || "Other";
    groups.set(category, [...(groups.get(category) ?? []), scenario]);
  }
  return [...groups].map(([category, list]) => ({ category, scenarios: list }));
}

// Table sort: a column and a direction, or the suite's order.
export type SortColumn = "id" | "category" | "severity" | "priority";
export type TableSort = { column: SortColumn; direction: "asc" | "desc" } | null;

export function nextSort(current: TableSort, column: SortColumn): TableSort {
  if (current?.column !== column) return { column, direction: "asc" };
  return current.direction === "asc" ? { column, direction: "desc" } : null;
}

const naturalCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

const COMPARE: Record<SortColumn, (a: TestCase, b: TestCase) => number> = {
  id: (a, b) => naturalCollator.compare(a.id, b.id),
  category: (a, b) => a.category.localeCompare(b.category),
  severity: (a, b) => SEVERITY_RANK[a.severity] - SEVERITY_RANK[b.severity],
  priority: (a, b) => PRIORITY_RANK[a.priority] - PRIORITY_RANK[b.priority],
};

// Array sort is stable, so equal rows keep the suite's order in both directions.
export function sortTestCaseRows<T extends TestCase>(rows: readonly T[], sort: TableSort): T[] {
  if (!sort) return [...rows];
  const compare = COMPARE[sort.column];
  const sign = sort.direction === "asc" ? 1 : -1;
  return [...rows].sort((a, b) => sign * compare(a, b));
}

// Splits text around every case-insensitive occurrence of the trimmed query,
// which is matched as plain text.
export function highlightParts(text: string, query: string): { text: string; match: boolean }[] {
  const needle = query.trim();
  if (needle === "") return [{ text, match: false }];
  const pattern = new RegExp(`(${needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")})`, "gi");
  return text
    .split(pattern)
    .map((part, index) => ({ text: part, match: index % 2 === 1 }))
    .filter((part) => part.text !== "");
}

export function deleteConfirmationText(testCase: Pick<TestCase, "id" | "title">): string {
  return `"${testCase.title}" (${testCase.id}) will be permanently removed from this suite.`;
}
