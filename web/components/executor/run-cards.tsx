"use client";

import { CopyIcon, ArchiveIcon, DownloadIcon, MoreHorizontalIcon, PlayCircleIcon, Trash2Icon } from "lucide-react";
import type { KeyboardEvent, MouseEvent } from "react";
import { EmptyState } from "@/components/common/empty-state";
import { Button } from "@/components/ui/button";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  SharedDropdownMenu,
  type DropdownMenuHandle,
} from "@/components/ui/menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { ActiveRunCard, HomeRun, RunBadge } from "@/lib/executions/home";
import { DELETE_RUN_BLOCKED_TOOLTIP, runActivityTime } from "@/lib/executions/runs";
import { formatRelativeTime } from "@/lib/format";
import type { ExecutionRunSummary } from "@/lib/types/execution";
import { cn } from "@/lib/utils";
import { SegmentedProgressBar } from "./segmented-progress-bar";
import { StatusBadge, type StatusTone } from "./status-badge";

const BADGE_TONES: Readonly<Record<RunBadge, StatusTone>> = { Running: "running", Failed: "failed", Completed: "completed" };

const CARD = "rounded-lg border border-border bg-card text-card-foreground";

export function ActiveRun({ active, onResume }: { active: ActiveRunCard | null; onResume: (run: ExecutionRunSummary) => void }) {
  if (!active) {
    return (
      <section aria-label="Active run" className={CARD}>
        <EmptyState
          icon={<PlayCircleIcon />}
          title="No active runs"
          description="You're all caught up. Start a new run when you're ready."
          className="py-10"
        />
      </section>
    );
  }
  const { run, suiteName, progress, currentTest, remaining } = active;
  return (
    <section aria-label="Active run" data-slot="active-run" className={cn(CARD, "flex flex-col gap-4 p-5")}>
      <div className="flex items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="truncate text-base font-semibold">{run.name}</h2>
          <p className="truncate text-sm text-muted-foreground">{suiteName}</p>
        </div>
        <StatusBadge tone="running">Running</StatusBadge>
      </div>
      <div className="flex flex-col gap-2">
        <div className="flex flex-wrap items-baseline justify-between gap-x-3 gap-y-1">
          <p className="text-2xl font-semibold tabular-nums">{progress.percent}% Complete</p>
          <p className="text-sm text-muted-foreground">
            {progress.executed} of {progress.total} Tests Completed
          </p>
        </div>
        <SegmentedProgressBar counts={progress.counts} total={progress.total} />
      </div>
      <dl className="grid grid-cols-2 gap-x-4 gap-y-3 text-sm @xl:grid-cols-4">
        <Fact label="Current Test" value={currentTest?.trim() ? currentTest : "—"} />
        <Fact label="Started" value={formatRelativeTime(run.startedAt)} />
        <Fact label="Assigned" value={run.tester.trim() ? run.tester : "Unassigned"} />
        <Fact label="Status" value="Running" />
      </dl>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <p className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
          <span className="text-result-pass">{progress.counts.pass} Passed</span>
          <span className="text-result-fail">{progress.counts.fail} Failed</span>
          <span className="text-muted-foreground">{remaining} Remaining</span>
        </p>
        <Button onClick={() => onResume(run)}>Resume</Button>
      </div>
    </section>
  );
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="truncate font-medium" title={value}>
        {value}
      </dd>
    </div>
  );
}

export interface RunCardActions {
  onOpen: (run: ExecutionRunSummary) => void;
  onDuplicate: (run: ExecutionRunSummary) => void;
  onExport: (item: HomeRun) => void;
  onArchive: (run: ExecutionRunSummary) => void;
  onDelete: (item: HomeRun) => void;
  canDelete: (run: ExecutionRunSummary) => boolean;
}

// Clicks and keys on the card's own controls stay theirs.
const fromControl = (event: MouseEvent | KeyboardEvent) =>
  (event.target as HTMLElement).closest("button, a, [role=menuitem]") !== null && event.target !== event.currentTarget;

// The cards share one menu (RunCardsMenu), each handing it its run.
export function RecentRunCard({ item, actions, menu }: { item: HomeRun; actions: RunCardActions; menu: DropdownMenuHandle<HomeRun> }) {
  const { run, suiteName, progress, badge } = item;
  const inProgress = run.status === "in_progress";
  return (
    <article
      aria-label={run.name}
      data-slot="recent-run"
      tabIndex={0}
      onClick={(event) => !fromControl(event) && actions.onOpen(run)}
      onKeyDown={(event) => {
        if (event.key !== "Enter" || fromControl(event)) return;
        event.preventDefault();
        actions.onOpen(run);
      }}
      className={cn(CARD, "flex cursor-pointer flex-col gap-3 p-4 transition-colors outline-none hover:bg-accent/40 focus-visible:ring-2 focus-visible:ring-ring")}
    >
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="truncate text-sm font-semibold">{run.name}</h3>
          <p className="truncate text-xs text-muted-foreground">{suiteName}</p>
        </div>
        <div className="flex shrink-0 items-center gap-1">
          <StatusBadge tone={BADGE_TONES[badge]}>{badge}</StatusBadge>
          <DropdownMenuTrigger handle={menu} payload={item} render={<Button size="icon-sm" variant="ghost" aria-label={`More actions for ${run.name}`} />}>
            <MoreHorizontalIcon />
          </DropdownMenuTrigger>
        </div>
      </div>
      <div className="flex items-center gap-3">
        <SegmentedProgressBar counts={progress.counts} total={progress.total} className="flex-1" />
        <span className="text-xs text-muted-foreground tabular-nums">
          {progress.executed}/{progress.total}
        </span>
      </div>
      <p className="flex flex-wrap gap-x-3 gap-y-1 text-xs">
        <span className="text-result-pass">{progress.counts.pass} Passed</span>
        <span className="text-result-fail">{progress.counts.fail} Failed</span>
        <span className="text-result-blocked">{progress.counts.blocked} Blocked</span>
        <span className="text-muted-foreground">{progress.counts.no_run} No Run</span>
      </p>
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs text-muted-foreground">
          {inProgress ? "Updated" : "Completed"} {formatRelativeTime(runActivityTime(run))}
        </span>
        <Button size="sm" variant="outline" onClick={() => actions.onOpen(run)}>
          {inProgress ? "Resume" : "Open Summary"}
        </Button>
      </div>
    </article>
  );
}

export function RunCardsMenu({ handle, actions }: { handle: DropdownMenuHandle<HomeRun>; actions: RunCardActions }) {
  return (
    <SharedDropdownMenu handle={handle}>
      {(item) => (
        <DropdownMenuContent align="end">
          <DropdownMenuItem onClick={() => actions.onDuplicate(item.run)}>
            <CopyIcon /> Duplicate Run
          </DropdownMenuItem>
          <DropdownMenuItem onClick={() => actions.onExport(item)}>
            <DownloadIcon /> Export Results
          </DropdownMenuItem>
          <DropdownMenuItem onClick={() => actions.onArchive(item.run)}>
            <ArchiveIcon /> Archive Run
          </DropdownMenuItem>
          <DropdownMenuSeparator />
          <DeleteRunMenuItem deletable={actions.canDelete(item.run)} onDelete={() => actions.onDelete(item)} />
        </DropdownMenuContent>
      )}
    </SharedDropdownMenu>
  );
}

// Delete Run in a run's menu; a run that may not be deleted says why.
export function DeleteRunMenuItem({ deletable, onDelete }: { deletable: boolean; onDelete: () => void }) {
  if (deletable) {
    return (
      <DropdownMenuItem variant="destructive" onClick={onDelete}>
        <Trash2Icon /> Delete Run
      </DropdownMenuItem>
    );
  }
  return (
    <Tooltip>
      {/* A disabled item takes no pointer, so the wrapper shows the reason. */}
      <TooltipTrigger render={<div />}>
        <DropdownMenuItem variant="destructive" disabled>
          <Trash2Icon /> Delete Run
        </DropdownMenuItem>
      </TooltipTrigger>
      <TooltipContent side="left">{DELETE_RUN_BLOCKED_TOOLTIP}</TooltipContent>
    </Tooltip>
  );
}
