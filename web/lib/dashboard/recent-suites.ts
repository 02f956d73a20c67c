import { plural } from "@/lib/format";
import type { SuiteHeadings } from "@/lib/storage/types";

export const RECENT_SUITES_SHOWN = 5;
export const RECENT_ACTIVITY_SHOWN = 5;

// In the store's order, which is newest first.
export function recentSuites<S>(liveSuites: readonly S[]): S[] {
  return liveSuites.slice(0, RECENT_SUITES_SHOWN);
}

export function recycleSuiteDescription(suite: Pick<SuiteHeadings, "featureName" | "testCases">): string {
  return `"${suite.featureName}" and its ${plural(suite.testCases.length, "test case")} will move to the Recycle Bin (Test Suites page), where they're kept for 30 days before permanent removal.`;
}
