import { plural } from "@/lib/format";
import type { TestCase, TestCategory, TestSuite } from "@/lib/generation/types";
import { AUTOMATION_FEATURE_ENABLED } from "./constants";

export type InsightTone = "warning" | "info" | "success";
export type InsightId = "duplicates" | "coverage-gap" | "sparse-fields" | "automation-coverage" | "priority-balance" | "healthy";

export interface SuiteInsight {
  id: InsightId;
  tone: InsightTone;
  title: string;
  description: string;
}

// Titles that differ only in case, spacing or punctuation share a key; an
// empty key never matches another.
export function titleKey(title: string): string {
  return title
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}

// Groups of two or more cases sharing a title key, in order of first appearance.
export function findDuplicateTitleGroups<T extends TestCase>(testCases: readonly T[]): T[][] {
  const groups = new Map<string, T[]>();
  for (const testCase of testCases) {
    const key = titleKey(testCase.title);
    if (key === "") continue;
    const group = groups.get(key);
    if (group) group.push(testCase);
    else groups.set(key, [testCase]);
  }
  return [...groups.values()].filter((group) => group.length > 1);
}

// The requested categories that no case has.
export function missingRequestedCategories(suite: Pick<TestSuite, "input">, testCases: readonly TestCase[]): TestCategory[] {
  const requested = suite.input?.testingCategories ?? [];
  const covered = new Set(testCases.map((testCase) => testCase.category));
  return requested.filter((category) => !covered.has(category));
}

export function computeSuiteInsights(suite: TestSuite, automationEnabled = AUTOMATION_FEATURE_ENABLED): SuiteInsight[] {
  const cases = suite.testCases;
  if (cases.length === 0) return [];
  const insights: SuiteInsight[] = [];

  const groups = findDuplicateTitleGroups(cases);
  if (groups.length > 0) {
    const caseCount = groups.reduce((sum, group) => sum + group.length, 0);
    insights.push({
      id: "duplicates",
      tone: "warning",
      title: `${plural(groups.length, "possible duplicate scenario")}`,
      description: `${caseCount} test cases share a near-identical title (e.g. "${groups[0][0].title}"). Review for consolidation.`,
    });
  }

  const missing = missingRequestedCategories(suite, cases);
  if (missing.length > 0) {
    insights.push({
      id: "coverage-gap",
      tone: "warning",
      title: `Missing coverage in ${plural(missing.length, "requested category", "requested categories")}`,
      description: `${missing.join(", ")} ${missing.length === 1 ? "was" : "were"} requested at generation but has no test cases yet.`,
    });
  }

  const sparse = cases.filter((testCase) => testCase.preconditions.trim() === "" || testCase.testData.trim() === "").length;
  if (sparse > 0) {
    insights.push({
      id: "sparse-fields",
      tone: "warning",
      title: `${plural(sparse, "test case")} missing preconditions or test data`,
      description:
        'The AI left these fields blank instead of filling them in or explicitly stating "N/A". Review before executing.',
    });
  }

  if (automationEnabled) {
    const candidates = cases.filter((testCase) => testCase.automationCandidate).length;
    const percent = Math.round((candidates / cases.length) * 100);
    if (percent < 30) {
      insights.push({
        id: "automation-coverage",
        tone: "info",
        title: `Low automation coverage (${percent}%)`,
        description: `Only ${candidates} of ${cases.length} test cases are flagged as automation candidates. Consider reviewing manual-only cases.`,
      });
    }
  }

  if (!cases.some((testCase) => testCase.priority === "High")) {
    insights.push({
      id: "priority-balance",
      tone: "info",
      title: "No High-priority test cases",
      description: "Every case in this suite is Medium or Low priority. Confirm nothing critical was under-prioritized.",
    });
  }

  if (insights.length === 0) {
    insights.push({
      id: "healthy",
      tone: "success",
      title: "No issues detected",
      description: "No duplicate titles, requested categories are covered, and priorities look balanced.",
    });
  }
  return insights;
}
