"use client";

import { ArrowRightIcon, TriangleAlertIcon } from "lucide-react";
import Link from "next/link";
import { useMemo } from "react";
import { buttonVariants } from "@/components/ui/button";
import { DASHBOARD_LIST_LIMIT, hiddenCount, moreFlakyTestsLabel } from "@/lib/dashboard/more-link";
import { findFlakyTestsAcrossSuites } from "@/lib/executions/trends";
import { useExecutionRunSummaries } from "@/lib/stores/use-execution-runs";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { cn } from "@/lib/utils";

const TRENDS = "/executor?view=trends";

// Shown only when there is something to look at.
export function DashboardFlakyTests() {
  const { summaries, loaded: suitesLoaded } = useTestSuiteSummaries();
  const { summaries: executionRuns, loaded: runsLoaded } = useExecutionRunSummaries();
  const loaded = suitesLoaded && runsLoaded;
  const flaky = useMemo(() => (loaded ? findFlakyTestsAcrossSuites(summaries, executionRuns) : []), [loaded, summaries, executionRuns]);
  if (flaky.length === 0) return null;
  const hidden = hiddenCount(flaky.length);

  return (
    <section
      aria-labelledby="dashboard-flaky-title"
      data-slot="dashboard-flaky-tests"
      className="rounded-xl border border-warning/30 bg-warning/5 shadow-sm"
    >
      <header className="flex flex-wrap items-center gap-2 px-5 pt-4 pb-2">
        <TriangleAlertIcon aria-hidden="true" className="size-5 text-warning" />
        <h2 id="dashboard-flaky-title" className="text-base font-semibold">
          Flaky Tests Detected
        </h2>
        <span className="rounded-full bg-warning/15 px-2 py-0.5 text-xs font-medium text-warning tabular-nums">
          {flaky.length}
        </span>
        <Link href={TRENDS} className={cn(buttonVariants({ variant: "ghost", size: "sm" }), "ml-auto")}>
          View Trends
          <ArrowRightIcon />
        </Link>
      </header>
      <ul className="flex flex-col px-2 pb-2">
        {flaky.slice(0, DASHBOARD_LIST_LIMIT).map((test) => (
          <li key={`${test.suiteId}/${test.testCase.id}`}>
            <Link
              href={`${TRENDS}&suite=${encodeURIComponent(test.suiteId)}`}
              className="flex items-center gap-3 rounded-md px-3 py-2 hover:bg-warning/10"
            >
              <span className="flex min-w-0 flex-1 flex-col">
                <span className="truncate text-sm font-medium">{test.testCase.title}</span>
                <span className="truncate text-xs text-muted-foreground">{test.suiteName}</span>
              </span>
              <span className="shrink-0 text-xs font-medium text-warning tabular-nums">{`${test.transitions} flips`}</span>
            </Link>
          </li>
        ))}
      </ul>
      {hidden > 0 && (
        <Link href={TRENDS} className="block border-t border-warning/20 px-5 py-2.5 text-center text-sm font-medium text-warning hover:underline">
          {moreFlakyTestsLabel(hidden)}
        </Link>
      )}
    </section>
  );
}
