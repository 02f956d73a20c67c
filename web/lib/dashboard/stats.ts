import type { SuiteHeadings } from "@/lib/storage/types";
import { liveCards, type KanbanCard } from "@/lib/kanban/cards";
import type { ExecutionRunSummary } from "@/lib/types/execution";

export interface DashboardStats {
  testSuites: number;
  testCases: number;
  testExecutions: number;
  kanbanTasks: number;
}

// Cards of every column count, including one whose column the board no longer has.
export function countKanbanTasks(cards: readonly KanbanCard[]): number {
  return liveCards(cards).length;
}

// Suites in the Recycle Bin do not count. Archived and in-progress runs are
// executions too; only deleted ones drop out.
export function computeDashboardStats(
  suites: readonly (SuiteHeadings & { deletedAt?: string | null })[],
  runs: readonly ExecutionRunSummary[],
  kanbanTasks: number,
): DashboardStats {
  const live = suites.filter((suite) => !suite.deletedAt);
  let testCases = 0;
  for (const suite of live) testCases += Array.isArray(suite.testCases) ? suite.testCases.length : 0;
  return {
    testSuites: live.length,
    testCases,
    testExecutions: runs.filter((run) => !run.deletedAt).length,
    kanbanTasks,
  };
}
