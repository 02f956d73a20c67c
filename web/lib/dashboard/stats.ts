import type { TestSuite } from "@/lib/generation/types";
import { liveCards, type KanbanCard } from "@/lib/kanban/cards";
import type { ExecutionRun } from "@/lib/types/execution";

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

// Archived and in-progress runs are executions too; only deleted ones drop out.
export function computeDashboardStats(liveSuites: readonly TestSuite[], runs: readonly ExecutionRun[], kanbanTasks: number): DashboardStats {
  let testCases = 0;
  for (const suite of liveSuites) testCases += Array.isArray(suite.testCases) ? suite.testCases.length : 0;
  return {
    testSuites: liveSuites.length,
    testCases,
    testExecutions: runs.filter((run) => !run.deletedAt).length,
    kanbanTasks,
  };
}
