"use client";

import {
  BugIcon,
  CheckIcon,
  CircleCheckIcon,
  CircleXIcon,
  HistoryIcon,
  PlayIcon,
  PlusIcon,
  RefreshCwIcon,
  ShieldAlertIcon,
  TrendingUpIcon,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { Button } from "@/components/ui/button";
import { useDropdownMenuHandle } from "@/components/ui/menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { fileFailureReason } from "@/lib/host/file-failure";
import { computeExecutionsHome, type FeedItem, type FeedKind, type HomeRun } from "@/lib/executions/home";
import { duplicateExecutionRun, exportRunResultsOfSuite, moveRunToDeleted } from "@/lib/executions/run-operations";
import { canDeleteRun, suiteLookup } from "@/lib/executions/runs";
import { formatRelativeTime } from "@/lib/format";
import { reloadTestSuites } from "@/lib/stores/test-suites-store";
import { useExecutionRunSummaries } from "@/lib/stores/use-execution-runs";
import { toast } from "@/lib/toast";
import type { ExecutionRunSummary } from "@/lib/types/execution";
import { cn } from "@/lib/utils";
import { ActiveRun, RecentRunCard, RunCardsMenu, type RunCardActions } from "./run-cards";
import { useExecutionSuiteSummaries } from "./use-execution-suites";
import type { ExecutionsHomeProps } from "./view-props";

const REFRESH_SPIN_MS = 400;

const FEED_VISUALS: Readonly<Record<FeedKind, { icon: LucideIcon; className: string }>> = {
  started: { icon: PlayIcon, className: "bg-primary/10 text-primary" },
  completed: { icon: CheckIcon, className: "bg-result-pass/10 text-result-pass" },
  passed: { icon: CircleCheckIcon, className: "bg-result-pass/10 text-result-pass" },
  failed: { icon: CircleXIcon, className: "bg-result-fail/10 text-result-fail" },
};

export function ExecutionsHome({ onStartExecution, onViewRun, onViewHistory, onViewTrends, onViewDefects, onViewRisk }: ExecutionsHomeProps) {
  // Results are only counted here, so the home reads the runs' summaries;
  // an export reads the run whole itself.
  const { summaries: executionRuns, setExecutionRunArchived } = useExecutionRunSummaries();
  // Names, case ids and titles are all the home shows, so it never waits for
  // every suite whole.
  const { suites } = useExecutionSuiteSummaries();
  const home = useMemo(() => computeExecutionsHome(executionRuns, suites), [executionRuns, suites]);
  const liveSuite = useMemo(() => suiteLookup(suites), [suites]);
  const [deleting, setDeleting] = useState<HomeRun | null>(null);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const runMenu = useDropdownMenuHandle<HomeRun>();

  const actions: RunCardActions = {
    onOpen: onViewRun,
    onDuplicate: (run) => void duplicateExecutionRun(run),
    onExport: ({ run, suite }) => {
      if (!suite) return;
      exportRunResultsOfSuite(run, suite.id).catch((error: unknown) => {
        toast.error(`Couldn't export the results: ${fileFailureReason(error)}`);
      });
    },
    onArchive: (run) => setExecutionRunArchived(run.id, true),
    onDelete: (item) => {
      setDeleting(item);
      setConfirmOpen(true);
    },
    canDelete: (run: ExecutionRunSummary) => canDeleteRun(run, liveSuite),
  };

  const passRate = home.passRate === null ? "—" : `${home.passRate}%`;
  const mostFailed = home.mostFailedSuite ? `${home.mostFailedSuite.suite.featureName} (${home.mostFailedSuite.fails})` : "—";

  return (
    <div data-slot="executions-home" className="@container flex flex-col gap-6">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h1 className="text-2xl font-semibold tracking-tight">Executions</h1>
          <p className="text-sm text-muted-foreground">Manage active and historical test runs.</p>
        </div>
        <div className="flex flex-wrap items-center gap-1.5">
          <Button onClick={onStartExecution}>
            <PlusIcon /> Start New Run
          </Button>
          <IconAction label="View execution history" icon={HistoryIcon} onClick={onViewHistory} />
          <IconAction label="View pass rate trends & flaky tests" icon={TrendingUpIcon} onClick={onViewTrends} />
          <IconAction label="View defect trends across suites" icon={BugIcon} onClick={onViewDefects} />
          <IconAction label="View test cases ranked by risk" icon={ShieldAlertIcon} onClick={onViewRisk} />
          <RefreshSuites />
        </div>
      </header>

      <ul aria-label="Execution figures" className="flex flex-wrap gap-2">
        <Pill>{home.running.length} Running</Pill>
        <Pill tone={home.failedToday > 0 ? "fail" : undefined}>{home.failedToday} Failed Today</Pill>
        <Pill>{passRate} Pass Rate</Pill>
        <Pill>{home.runsThisWeek} Runs This Week</Pill>
      </ul>

      <div className="grid gap-6 @4xl:grid-cols-3">
        <div className="flex min-w-0 flex-col gap-6 @4xl:col-span-2">
          <ActiveRun active={home.active} onResume={onViewRun} />
          {home.recentRuns.length > 0 && (
            <section aria-labelledby="recent-runs" className="flex flex-col gap-3">
              <h2 id="recent-runs" className="text-base font-semibold">
                Recent Runs
              </h2>
              <div className="grid gap-3 @2xl:grid-cols-2">
                {home.recentRuns.map((item) => (
                  <RecentRunCard key={item.run.id} item={item} actions={actions} menu={runMenu} />
                ))}
              </div>
              <RunCardsMenu handle={runMenu} actions={actions} />
            </section>
          )}
        </div>
        <div className="flex min-w-0 flex-col gap-6">
          <section aria-labelledby="insights" className="flex flex-col gap-3 rounded-lg border border-border bg-card p-4">
            <h2 id="insights" className="text-base font-semibold">
              Insights
            </h2>
            <dl className="flex flex-col gap-2 text-sm">
              <Insight label="Pass Rate" value={passRate} />
              <Insight label="Runs This Week" value={String(home.runsThisWeek)} />
              <Insight label="Most Failed Suite" value={mostFailed} />
            </dl>
          </section>
          <section aria-labelledby="execution-feed" className="flex flex-col gap-3 rounded-lg border border-border bg-card p-4">
            {home.feed.length > 0 && (
              <>
                <h2 id="execution-feed" className="text-base font-semibold">
                  Activity
                </h2>
                <Feed items={home.feed} />
              </>
            )}
            <Button variant="link" className="h-auto self-start px-0" onClick={onViewHistory}>
              View All History
            </Button>
          </section>
        </div>
      </div>

      <ConfirmDialog
        open={confirmOpen}
        onOpenChange={setConfirmOpen}
        title="Delete Test Run?"
        description={
          deleting
            ? `"${deleting.run.name}" (${deleting.suiteName}) will move to Deleted, where it's kept for 30 days before permanent removal.`
            : ""
        }
        confirmLabel="Delete Run"
        onConfirm={() => deleting && moveRunToDeleted(deleting.run)}
      />
    </div>
  );
}

function IconAction({ label, icon: Icon, onClick, spinning = false }: { label: string; icon: LucideIcon; onClick: () => void; spinning?: boolean }) {
  return (
    <Tooltip>
      <TooltipTrigger render={<Button size="icon" variant="outline" aria-label={label} onClick={onClick} />}>
        <Icon className={cn(spinning && "animate-spin")} />
      </TooltipTrigger>
      <TooltipContent>{label}</TooltipContent>
    </Tooltip>
  );
}

// Reloads the suites only; the icon turns for a moment so the press shows.
function RefreshSuites() {
  const [spinning, setSpinning] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return (
    <IconAction
      label="Refresh test suites"
      icon={RefreshCwIcon}
      spinning={spinning}
      onClick={() => {
        void reloadTestSuites().catch(() => {});
        setSpinning(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setSpinning(false), REFRESH_SPIN_MS);
      }}
    />
  );
}

function Pill({ children, tone }: { children: ReactNode; tone?: "fail" }) {
  return (
    <li
      className={cn(
        "inline-flex items-center gap-1.5 rounded-full border border-border bg-card px-3 py-1 text-sm font-medium tabular-nums",
        tone === "fail" && "border-result-fail/30 text-result-fail",
      )}
    >
      {children}
    </li>
  );
}

function Insight({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex items-baseline justify-between gap-3">
      <dt className="shrink-0 text-muted-foreground">{label}</dt>
      <dd className="min-w-0 truncate text-right font-medium" title={value}>
        {value}
      </dd>
    </div>
  );
}

function Feed({ items }: { items: FeedItem[] }) {
  return (
    <ul aria-label="Execution activity" className="flex flex-col gap-3">
      {items.map((item, index) => {
        const { icon: Icon, className } = FEED_VISUALS[item.kind];
        return (
          <li key={`${item.at}-${index}`} className="flex items-start gap-3">
            <span className={cn("flex size-7 shrink-0 items-center justify-center rounded-full [&_svg]:size-3.5", className)}>
              <Icon aria-hidden />
            </span>
            <div className="min-w-0">
              <p className="truncate text-sm" title={item.text}>
                {item.text}
              </p>
              <p className="text-xs text-muted-foreground">{formatRelativeTime(item.at)}</p>
            </div>
          </li>
        );
      })}
    </ul>
  );
}
