"use client";

import { CirclePlayIcon, LayersIcon, ListChecksIcon, SquareKanbanIcon, type LucideIcon } from "lucide-react";
import Link from "next/link";
import { useMemo } from "react";
import { computeDashboardStats, countKanbanTasks, type DashboardStats as Stats } from "@/lib/dashboard/stats";
import { useExecutionRunSummaries } from "@/lib/stores/use-execution-runs";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { cn } from "@/lib/utils";
import { useKanbanCards } from "@/lib/kanban/use-kanban";

const TILES: readonly { key: keyof Stats; label: string; href: string; icon: LucideIcon; tone: string }[] = [
  { key: "testSuites", label: "Test Suites", href: "/suites", icon: LayersIcon, tone: "bg-tint-violet/10 text-tint-violet" },
  { key: "testCases", label: "Test Cases", href: "/suites", icon: ListChecksIcon, tone: "bg-tint-sky/10 text-tint-sky" },
  { key: "testExecutions", label: "Test Executions", href: "/executor", icon: CirclePlayIcon, tone: "bg-tint-rose/10 text-tint-rose" },
  { key: "kanbanTasks", label: "Kanban Tasks", href: "/kanban", icon: SquareKanbanIcon, tone: "bg-tint-amber/10 text-tint-amber" },
];

const tileFrame = "flex items-center gap-3 rounded-xl border border-border bg-card p-4 shadow-sm";

export function DashboardStats() {
  const { summaries, loaded: suitesLoaded } = useTestSuiteSummaries();
  const { summaries: executionRuns, loaded: runsLoaded } = useExecutionRunSummaries();
  const cards = useKanbanCards();
  const kanbanTasks = useMemo(() => (cards === null ? null : countKanbanTasks(cards)), [cards]);
  const stats = useMemo(
    () => (kanbanTasks === null ? null : computeDashboardStats(summaries, executionRuns, kanbanTasks)),
    [summaries, executionRuns, kanbanTasks],
  );
  const ready = suitesLoaded && runsLoaded && stats !== null;

  return (
    <section aria-label="Workspace figures" data-slot="dashboard-stats" aria-busy={!ready} className="grid grid-cols-2 gap-4 @3xl:grid-cols-4">
      {TILES.map((tile) =>
        ready ? (
          <Link key={tile.key} href={tile.href} data-stat={tile.key} className={cn(tileFrame, "transition-colors hover:bg-accent/50")}>
            <span className={cn("flex size-10 shrink-0 items-center justify-center rounded-lg", tile.tone)}>
              <tile.icon aria-hidden="true" className="size-5" />
            </span>
            <span className="flex min-w-0 flex-col">
              <span className="text-2xl leading-tight font-semibold tabular-nums">{stats[tile.key].toLocaleString()}</span>
              <span className="truncate text-xs text-muted-foreground">{tile.label}</span>
            </span>
          </Link>
        ) : (
          <div key={tile.key} data-slot="stat-placeholder" className={tileFrame}>
            <span className="size-10 shrink-0 animate-pulse rounded-lg bg-muted" />
            <span className="flex flex-col gap-2">
              <span className="h-6 w-12 animate-pulse rounded bg-muted" />
              <span className="h-3 w-20 animate-pulse rounded bg-muted" />
            </span>
          </div>
        ),
      )}
    </section>
  );
}
