import { plural } from "@/lib/format";

// Every activity line the pages write, in one place: the activity page picks
// each line's icon from its leading verb, so the wording must not drift.

// Knowledge articles may have an empty title; the log names them as the Hub shows them.
function articleTitle(title: string): string {
  return title === "" ? "Untitled" : title;
}

// What an applied optimization changed; a count of 0 is left out.
export function optimizationChanges(removedDuplicates: number, addedTestCases: number): string {
  const parts: string[] = [];
  if (removedDuplicates > 0) parts.push(`removed ${plural(removedDuplicates, "duplicate")}`);
  if (addedTestCases > 0) parts.push(`added ${plural(addedTestCases, "test case")}`);
  return parts.join(", ");
}

export const activityMessages = {
  // Test suites
  suiteGenerated: (feature: string) => `Generated "${feature}"`,
  suiteCreated: (feature: string) => `Created Test Suite "${feature}"`,
  suiteImported: (feature: string) => `Imported Test Suite "${feature}"`,
  suiteDuplicated: (feature: string) => `Duplicated Test Suite "${feature}"`,
  suiteRenamed: (oldFeature: string, newFeature: string) => `Renamed Test Suite "${oldFeature}" to "${newFeature}"`,
  suiteRecycled: (feature: string) => `Moved Test Suite "${feature}" to Recycle Bin`,
  suitesRecycled: (n: number) => `Moved ${plural(n, "test suite")} to Recycle Bin`,
  suiteRestored: (feature: string) => `Restored Test Suite "${feature}"`,
  suiteDeletedForever: (feature: string) => `Permanently deleted Test Suite "${feature}"`,
  suiteOptimized: (feature: string, removedDuplicates: number, addedTestCases: number) =>
    `Optimized "${feature}": ${optimizationChanges(removedDuplicates, addedTestCases)}`,

  // Test cases
  testCaseAdded: (testCaseId: string) => `Added Test Case ${testCaseId}`,
  testCaseUpdated: (testCaseId: string) => `Updated Test Case ${testCaseId}`,
  testCaseDeleted: (testCaseId: string) => `Deleted Test Case ${testCaseId}`,
  testCasesAdded: (n: number, feature: string) => `Added ${plural(n, "test case")} to "${feature}"`,

  // Exports
  suiteExported: (feature: string, formatLabel: string) => `Exported "${feature}" as ${formatLabel}`,
  testPlanExported: (feature: string) => `Exported Test Plan for "${feature}"`,

  // Execution runs
  runStarted: (runName: string) => `Started execution run "${runName}"`,
  runCompleted: (runName: string) => `Completed execution run "${runName}"`,
  runReopened: (runName: string) => `Reopened execution run "${runName}"`,
  runReportExported: (runName: string) => `Exported Execution Summary Report for "${runName}"`,

  // Evidence Vault
  evidenceCaseCreated: (caseName: string) => `Created Evidence case "${caseName}"`,
  evidenceFilesAdded: (n: number, caseName: string) => `Added ${plural(n, "file")} to Evidence case "${caseName}"`,
  evidenceFileDeleted: (fileName: string) => `Deleted Evidence file "${fileName}"`,
  evidenceCaseRecycled: (caseName: string) => `Moved Evidence case "${caseName}" to Recycle Bin`,
  evidenceCasesRecycled: (n: number) => `Moved ${plural(n, "Evidence case")} to Recycle Bin`,
  evidenceCaseRestored: (caseName: string) => `Restored Evidence case "${caseName}"`,
  evidenceCaseDeletedForever: (caseName: string) => `Permanently deleted Evidence case "${caseName}"`,

  // Knowledge Hub
  articleCreated: (title: string) => `Created Knowledge Hub article "${articleTitle(title)}"`,
  // The title of the copy, e.g. "Login (Copy)".
  articleDuplicated: (copyTitle: string) => `Duplicated Knowledge Hub article "${articleTitle(copyTitle)}"`,
  articleArchived: (title: string) => `Archived Knowledge Hub article "${articleTitle(title)}"`,
  articlesArchived: (n: number) => `Archived ${plural(n, "Knowledge Hub article")}`,
  articleRestored: (title: string) => `Restored Knowledge Hub article "${articleTitle(title)}"`,
  articleDeletedForever: (title: string) => `Permanently deleted Knowledge Hub article "${articleTitle(title)}"`,
  categoryCreated: (name: string) => `Created Knowledge Hub category "${name}"`,
  categoryDeleted: (name: string) => `Deleted Knowledge Hub category "${name}"`,

  // Kanban board; the column label is "To Do", "In Progress" or "Done".
  kanbanTaskCreated: (title: string) => `Created Kanban task "${title}"`,
  kanbanTaskMoved: (title: string, columnLabel: string) => `Moved Kanban task "${title}" to ${columnLabel}`,
  kanbanTaskRecycled: (title: string) => `Moved Kanban task "${title}" to Recycle Bin`,
  kanbanTaskRestored: (title: string) => `Restored Kanban task "${title}"`,
  kanbanTaskDeletedForever: (title: string) => `Permanently deleted Kanban task "${title}"`,
} as const;
