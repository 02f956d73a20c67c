import type { TestSuite } from "@/lib/generation/types";
import { formatDuration } from "@/lib/format";
import type { EvidenceItem } from "@/lib/types/evidence";
import type { ExecutionRun } from "@/lib/types/execution";
import { computeRunCounts } from "./counts";
import { testCaseIds } from "./execution-suite";
import { runPassRate } from "./pass-rate";
import { canDeleteRun, hasFailedCase, type LiveSuiteLookup } from "./runs";

export const HISTORY_STATUS_FILTERS = [
  { value: "all", label: "All" },
  { value: "in_progress", label: "Running" },
  { value: "completed", label: "Completed" },
  { value: "failed", label: "Failed" },
  { value: "archived", label: "Archived" },
] as const;
export type HistoryStatusFilter = (typeof HISTORY_STATUS_FILTERS)[number]["value"];

export const ALL_SUITES = "all";

export interface HistoryFilters {
  status: HistoryStatusFilter;
  // A suite id or ALL_SUITES.
  suiteId: string;
  search: string;
}

const startTime = (run: ExecutionRun) => Date.parse(run.startedAt);

// Latest deletion first.
export function deletedHistoryRuns(runs: readonly ExecutionRun[]): ExecutionRun[] {
  return runs.filter((run) => run.deletedAt).sort((a, b) => Date.parse(b.deletedAt ?? "") - Date.parse(a.deletedAt ?? ""));
}

function matchesSearch(run: ExecutionRun, suite: TestSuite | undefined, needle: string): boolean {
  const haystacks = [run.name, suite?.featureName ?? "", suite?.input?.requirementRef ?? ""];
  return haystacks.some((text) => text.toLowerCase().includes(needle));
}

// The runs the table shows, newest start first.
export function activeHistoryRuns(runs: readonly ExecutionRun[], liveSuite: LiveSuiteLookup, filters: HistoryFilters): ExecutionRun[] {
  const needle = filters.search.trim().toLowerCase();
  return runs
    .filter((run) => {
      if (run.deletedAt) return false;
      if ((filters.status === "archived") !== Boolean(run.archivedAt)) return false;
      if (filters.suiteId !== ALL_SUITES && run.suiteId !== filters.suiteId) return false;
      const suite = liveSuite(run.suiteId);
      if (filters.status === "in_progress" && run.status !== "in_progress") return false;
      if (filters.status === "completed" && run.status !== "completed") return false;
      if (filters.status === "failed" && !hasFailedCase(run, suite)) return false;
      return needle === "" || matchesSearch(run, suite, needle);
    })
    .sort((a, b) => startTime(b) - startTime(a));
}

// Each run's place among every run of its suite the store holds (archived and
// deleted ones too), oldest first, so a number never changes when another run
// is deleted.
export function historyRunNumbers(runs: readonly ExecutionRun[]): Map<string, number> {
  const bySuite = new Map<string, ExecutionRun[]>();
  for (const run of runs) bySuite.set(run.suiteId, [...(bySuite.get(run.suiteId) ?? []), run]);
  const numbers = new Map<string, number>();
  for (const suiteRuns of bySuite.values()) {
    [...suiteRuns].sort((a, b) => startTime(a) - startTime(b)).forEach((run, index) => numbers.set(run.id, index + 1));
  }
  return numbers;
}

export function selectableRunIds(shown: readonly ExecutionRun[], liveSuite: LiveSuiteLookup): string[] {
  return shown.filter((run) => canDeleteRun(run, liveSuite)).map((run) => run.id);
}

export type HistoryStatus = "Running" | "Failed" | "Completed";

export interface HistoryRow {
  status: HistoryStatus;
  passRate: string;
  duration: string;
}

export function historyRow(run: ExecutionRun, suite: TestSuite | undefined): HistoryRow {
  const rate = runPassRate(computeRunCounts(testCaseIds(suite), run.results));
  const status: HistoryStatus = run.status === "in_progress" ? "Running" : hasFailedCase(run, suite) ? "Failed" : "Completed";
  return {
    status,
    passRate: rate === null ? "—" : `${rate}%`,
    duration: run.completedAt ? formatDuration(Date.parse(run.completedAt) - startTime(run)) : "In progress",
  };
}

export interface DeleteFigures {
  executed: number;
  screenshots: number;
  attachments: number;
}

// What the delete confirmation lists. Evidence ids without a vault item are
// not counted; an item attached to several cases counts once.
export function deleteFigures(run: ExecutionRun, evidenceItems: readonly EvidenceItem[]): DeleteFigures {
  const entries = Object.values(run.results);
  const ids = new Set(entries.flatMap((entry) => entry.evidenceIds));
  const attached = evidenceItems.filter((item) => ids.has(item.id));
  const screenshots = attached.filter((item) => item.kind === "image" || item.kind === "video").length;
  return {
    executed: entries.filter((entry) => entry.executedAt).length,
    screenshots,
    attachments: attached.length - screenshots,
  };
}

