"use client";

import { useSearchParams } from "next/navigation";
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { LoadFailure } from "@/components/common/load-failure";
import { completeExecutionRun, reopenExecutionRun, startExecutionRun } from "@/lib/executions/run-operations";
import { runNumberForSuite } from "@/lib/executions/runs";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import type { ExecutionRun, ExecutorView } from "@/lib/types/execution";
import { ExecutionHistory } from "./execution-history";
import { ExecutionsHome } from "./executions-home";
import { RunSummary } from "./run-summary";
import { RunWorkspace } from "./run-workspace";
import { StartRunDialog } from "./start-run-dialog";
import { useExecutionSuite, useExecutionSuiteSummaries } from "./use-execution-suites";

// The analysis views carry the chart library; the home loads without it.
const TrendsView = lazy(() => import("./trends-view").then((module) => ({ default: module.TrendsView })));
const DefectsView = lazy(() => import("./defects-view").then((module) => ({ default: module.DefectsView })));
const RiskView = lazy(() => import("./risk-view").then((module) => ({ default: module.RiskView })));

interface StartDialogState {
  open: boolean;
  initialSuiteId: string | null;
}

export function ExecutorLoading() {
  return <div data-slot="executor-loading" aria-label="Loading executions" className="h-96 animate-pulse rounded-lg bg-muted" />;
}

const openedView = (run: ExecutionRun): ExecutorView => (run.status === "completed" ? "summary" : "workspace");

// The Executions page: one view at a time, with the start dialog beside it.
// Nothing of its state outlives the page; the runs live in the run store.
export function ExecutorWorkspace() {
  const query = useSearchParams();
  const runStore = useExecutionRuns();
  // The page and its home read suite summaries; a run's own screens read its
  // suite whole, by id, and the views that need every case whole read them
  // when shown.
  const suiteStore = useExecutionSuiteSummaries();
  const { executionRuns, saveExecutionRun } = runStore;
  const { suites } = suiteStore;
  const [view, setView] = useState<ExecutorView>("home");
  const [currentRunId, setCurrentRunId] = useState<string | null>(null);
  const [dialog, setDialog] = useState<StartDialogState>({ open: false, initialSuiteId: null });
  const [trendsSuiteId, setTrendsSuiteId] = useState<string | null>(null);
  const queryRead = useRef(false);
  const loaded = runStore.loaded && suiteStore.loaded;

  // Read once, at the first moment both stores are in; later changes of the
  // query while the page stays open are not followed.
  useEffect(() => {
    if (!loaded || queryRead.current) return;
    queryRead.current = true;
    const runId = query.get("run");
    const suiteId = query.get("suite");
    const isLiveSuite = (id: string | null) => id !== null && suites.some((suite) => suite.id === id);
    const run = runId === null ? undefined : executionRuns.find((candidate) => candidate.id === runId);
    if (run) {
      setCurrentRunId(run.id);
      setView(openedView(run));
    } else if (query.get("view") === "trends") {
      setView("trends");
      if (isLiveSuite(suiteId)) setTrendsSuiteId(suiteId);
    } else if (isLiveSuite(suiteId)) {
      setDialog({ open: true, initialSuiteId: suiteId });
    }
  }, [loaded, query, executionRuns, suites]);

  const currentRun = executionRuns.find((run) => run.id === currentRunId);
  const currentSuiteLive = currentRun !== undefined && suites.some((suite) => suite.id === currentRun.suiteId);
  const opened = useExecutionSuite(currentRun && currentSuiteLive ? currentRun.suiteId : null);
  const currentSuite = opened.suite ?? undefined;

  // A run of a suite that is gone cannot be opened: the home stays.
  const openRun = useCallback(
    (run: ExecutionRun) => {
      if (!suites.some((suite) => suite.id === run.suiteId)) return;
      setCurrentRunId(run.id);
      setView(openedView(run));
    },
    [suites],
  );
  const backHome = useCallback(() => {
    setView("home");
    setCurrentRunId(null);
  }, []);

  if (suiteStore.status === "failed") return <LoadFailure what="your test suites" error={suiteStore.error} onRetry={suiteStore.retry} />;
  if (runStore.status === "failed") return <LoadFailure what="your execution runs" error={runStore.error} onRetry={runStore.retry} />;
  if (!loaded) return <ExecutorLoading />;

  const start = (run: ExecutionRun) => {
    void startExecutionRun(run);
    setCurrentRunId(run.id);
    setView("workspace");
  };
  const complete = (run: ExecutionRun) => {
    completeExecutionRun(run);
    setView("summary");
  };
  const reopen = () => {
    if (!currentRun) return;
    reopenExecutionRun(currentRun);
    setView("workspace");
  };
  const allRuns = currentRun ? executionRuns.filter((run) => run.suiteId === currentRun.suiteId) : [];

  let shown;
  const runView = currentRun && currentSuiteLive && (view === "workspace" || view === "summary");
  if (runView && opened.status === "failed") {
    shown = <LoadFailure what="this test suite" error={opened.error} onRetry={opened.retry} />;
  } else if (runView && !opened.loaded) {
    shown = <ExecutorLoading />;
  } else if (currentRun && currentSuite && view === "workspace") {
    shown = (
      <RunWorkspace
        // A fresh draft per run: another run's screen never inherits it.
        key={currentRun.id}
        run={currentRun}
        suite={currentSuite}
        allRuns={allRuns}
        onSave={saveExecutionRun}
        onComplete={complete}
        onReopen={reopen}
        onOpenSummary={() => setView("summary")}
        onBackHome={backHome}
      />
    );
  } else if (currentRun && currentSuite && view === "summary") {
    shown = (
      <RunSummary
        run={currentRun}
        suite={currentSuite}
        allRuns={allRuns}
        onBackHome={backHome}
        onResumeExecution={() => setView("workspace")}
        onReopen={reopen}
        onSelectRun={openRun}
        onSave={saveExecutionRun}
      />
    );
  } else if (view === "history") {
    shown = <ExecutionHistory onBack={backHome} onOpenRun={openRun} />;
  } else if (view === "trends") {
    shown = <TrendsView onBack={backHome} initialSuiteId={trendsSuiteId} />;
  } else if (view === "defects") {
    shown = <DefectsView onBack={backHome} />;
  } else if (view === "risk") {
    shown = <RiskView onBack={backHome} />;
  } else {
    shown = (
      <ExecutionsHome
        onStartExecution={() => setDialog({ open: true, initialSuiteId: null })}
        onViewRun={openRun}
        onViewHistory={() => setView("history")}
        onViewTrends={() => setView("trends")}
        onViewDefects={() => setView("defects")}
        onViewRisk={() => setView("risk")}
      />
    );
  }

  return (
    <>
      <Suspense fallback={<ExecutorLoading />}>{shown}</Suspense>
      <StartRunDialog
        open={dialog.open}
        onOpenChange={(open) => setDialog((state) => ({ ...state, open }))}
        suites={suites}
        executionRuns={executionRuns}
        initialSuiteId={dialog.initialSuiteId}
        runNumberForSuite={(suiteId) => runNumberForSuite(executionRuns, suiteId)}
        onStart={start}
      />
    </>
  );
}
