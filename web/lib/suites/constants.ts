import type { Priority, Severity, TestCategory } from "@/lib/generation/types";

// Automation candidates are kept and copied, but nothing about them shows
// while this is off.
export const AUTOMATION_FEATURE_ENABLED = false;

const CATEGORY_BADGE = "bg-[#2A3441] text-[#D1D5DB] border border-[#3F4A59]";

export const CATEGORY_BADGE_CLASSES: Readonly<Record<TestCategory, string>> = Object.freeze({
  Functional: CATEGORY_BADGE,
  Negative: CATEGORY_BADGE,
  Validation: CATEGORY_BADGE,
  Boundary: CATEGORY_BADGE,
  API: CATEGORY_BADGE,
  UI: CATEGORY_BADGE,
  Integration: CATEGORY_BADGE,
  Regression: CATEGORY_BADGE,
  Security: CATEGORY_BADGE,
  Accessibility: CATEGORY_BADGE,
  Exploratory: CATEGORY_BADGE,
});

export const PRIORITY_BADGE_CLASSES: Readonly<Record<Priority, string>> = Object.freeze({
  Low: "bg-level-low/10 text-level-low border-level-low/20",
  Medium: "bg-level-medium/10 text-level-medium border-level-medium/20",
  High: "bg-destructive/10 text-destructive border-destructive/20",
});

export const SEVERITY_BADGE_CLASSES: Readonly<Record<Severity, string>> = Object.freeze({
  Trivial: "bg-level-low/10 text-level-low border-level-low/20",
  Minor: "bg-level-medium/10 text-level-medium border-level-medium/20",
  Major: "bg-level-major/10 text-level-major border-level-major/20",
  Critical: "bg-destructive/10 text-destructive border-destructive/20",
});

export const PRIORITY_RANK: Readonly<Record<Priority, number>> = Object.freeze({ High: 0, Medium: 1, Low: 2 });
export const SEVERITY_RANK: Readonly<Record<Severity, number>> = Object.freeze({ Critical: 0, Major: 1, Minor: 2, Trivial: 3 });

export const SUITE_SORT_LABELS = {
  newest: "Newest",
  oldest: "Oldest",
  nameAsc: "Name A–Z",
  nameDesc: "Name Z–A",
} as const;
export type SuiteSort = keyof typeof SUITE_SORT_LABELS;
export const DEFAULT_SUITE_SORT: SuiteSort = "newest";

export const TEST_CASE_SORT_LABELS = {
  default: "Default order",
  priority: "Priority (High first)",
  severity: "Severity (Critical first)",
  titleAsc: "Title A–Z",
  titleDesc: "Title Z–A",
} as const;
export type TestCaseSort = keyof typeof TEST_CASE_SORT_LABELS;
export const DEFAULT_TEST_CASE_SORT: TestCaseSort = "default";
