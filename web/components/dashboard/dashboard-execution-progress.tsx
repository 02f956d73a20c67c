"use client";

import { CircleCheckIcon, PlayIcon } from "lucide-react";
import Link from "next/link";
import { useMemo } from "react";
import { EmptyState } from "@/components/common/empty-state";
import { LoadFailure } from "@/components/common/load-failure";
import { SegmentedProgressBar } from "@/components/executor/segmented-progress-bar";
import { buttonVariants } from "@/components/ui/button";
import { runsInProgress, totalPending } from "@/lib/dashboard/execution-progress";
import { DASHBOARD_LIST_LIMIT, hiddenCount } from "@/lib/dashboard/more-link";
import { useExecutionRunSummaries } from "@/lib/stores/use-execution-runs";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { CardLoading, CountBadge, DashboardCard, MoreLink, ViewAllLink } from "./dashboard-card";

export function DashboardExecutionProgress() {
  const suites = useTestSuiteSummaries();
  const runs = useExecutionRunSummaries();
  const loaded = suites.loaded && runs.loaded;
  const rows = useMemo(() => (loaded ? runsInProgress(suites.summaries, runs.summaries) : []), [loaded, suites.summaries, runs.summaries]);
  const pending = totalPending(rows);
  const failed = suites.status === "failed" ? suites : runs.status === "failed" ? runs : null;
  const hidden = hiddenCount(rows.length);

  let body;
  if (failed) body = <LoadFailure what="your runs" error={failed.error} onRetry={failed.retry} />;
  else if (!loaded) body = <CardLoading />;
  else if (rows.length === 0) {
    body = (
      <EmptyState
        tone="success"
        icon={<CircleCheckIcon />}
        title="No active test runs"
        description="Start an execution run and its progress will show up here."
        action={
          <Link href="/executor" className={buttonVariants({ size: "sm" })}>
            Start a Run
          </Link>
        }
      />
    );
  } else {
    body = (
      <>
        <ul aria-label="Runs in progress" className="flex flex-col gap-1 p-2">
          {rows.slice(0, DASHBOARD_LIST_LIMIT).map((row) => (
            <li key={row.run.id}>
              <Link href={`/executor?run=${encodeURIComponent(row.run.id)}`} className="flex items-start gap-3 rounded-md px-3 py-2.5 hover:bg-accent/60">
                <span className="mt-0.5 flex size-8 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
                  <PlayIcon aria-hidden="true" className="size-4" />
                </span>
                <span className="flex min-w-0 flex-1 flex-col gap-1.5">
                  <span className="flex items-baseline gap-2">
                    <span className="min-w-0 flex-1 truncate text-sm font-medium">{row.run.name}</span>
                    <span className="shrink-0 text-xs text-muted-foreground tabular-nums">{`${row.executed}/${row.total} executed`}</span>
                  </span>
                  <span className="truncate text-xs text-muted-foreground">{row.suiteName}</span>
                  <SegmentedProgressBar counts={row.counts} total={row.total} />
                </span>
              </Link>
            </li>
          ))}
        </ul>
        {hidden > 0 && <MoreLink href="/executor">{`View ${hidden} more in Executions`}</MoreLink>}
      </>
    );
  }

  return (
    <DashboardCard
      title="Test Execution Progress"
      badge={pending > 0 ? <CountBadge count={pending} label={`${pending} pending`} className="bg-primary/10 text-primary" /> : null}
      actions={<ViewAllLink href="/executor" />}
    >
      {body}
    </DashboardCard>
  );
}
