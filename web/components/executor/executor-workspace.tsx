"use client";

import { useSearchParams } from "next/navigation";
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { LoadFailure } from "@/components/common/load-failure";
import { completeExecutionRun, reopenExecutionRun, startExecutionRun } from "@/lib/executions/run-operations";
import { runNumberForSuite } from "@/lib/executions/runs";
import { useExecutionRunSummaries, useExecutionRuns } from "@/lib/stores/use-execution-runs";
import type { ExecutionRun, ExecutionRunSummary, ExecutorView } from "@/lib/types/execution";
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

const openedView = (run: ExecutionRunSummary): ExecutorView => (run.status === "completed" ? "summary" : "workspace");

// The Executions page: one view at a time, with the start dialog beside it.
// Nothing of its state outlives the page; the runs live in the run store.
export function ExecutorWorkspace() {
  const query = useSearchParams();
  // The page and its home read the runs' summaries and the suites'; a run's
  // own screens read the runs whole and its suite whole, by id, and the
  // views that need every case or result whole read them when shown.
  const runStore = useExecutionRunSummaries();
  const suiteStore = useExecutionSuiteSummaries();
  const { summaries: executionRuns } = runStore;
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

  // A run of a suite that is gone cannot be opened: the home stays.
  const openRun = useCallback(
    (run: ExecutionRunSummary) => {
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

  let shown;
  if (currentRun && currentSuiteLive && (view === "workspace" || view === "summary")) {
    shown = <RunScreens runId={currentRun.id} suiteId={currentRun.suiteId} view={view} onView={setView} onSelectRun={openRun} onBackHome={backHome} />;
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

interface RunScreensProps {
  runId: string;
  suiteId: string;
  view: "workspace" | "summary";
  onView: (view: ExecutorView) => void;
  onSelectRun: (run: ExecutionRunSummary) => void;
  onBackHome: () => void;
}

// A run's own screens, which work with its results whole: the runs are read
// whole only once one of them is shown.
function RunScreens({ runId, suiteId, view, onView, onSelectRun, onBackHome }: RunScreensProps) {
  const runStore = useExecutionRuns();
  const opened = useExecutionSuite(suiteId);
  const { executionRuns, saveExecutionRun } = runStore;
  const run = executionRuns.find((candidate) => candidate.id === runId);
  const suite = opened.suite ?? undefined;
  const gone = runStore.loaded && opened.loaded && (!run || !suite);
  // Removed meanwhile (by a failed write's reload, or a suite gone by id):
  // the home shows instead.
  useEffect(() => {
    if (gone) onBackHome();
  }, [gone, onBackHome]);

  if (runStore.status === "failed") return <LoadFailure what="your execution runs" error={runStore.error} onRetry={runStore.retry} />;
  if (opened.status === "failed") return <LoadFailure what="this test suite" error={opened.error} onRetry={opened.retry} />;
  if (!run || !suite) return <ExecutorLoading />;

  const complete = (done: ExecutionRun) => {
    completeExecutionRun(done);
    onView("summary");
  };
  const reopen = () => {
    reopenExecutionRun(run);
    onView("workspace");
  };
  const allRuns = executionRuns.filter((other) => other.suiteId === run.suiteId);

  if (view === "workspace") {
    return (
      <RunWorkspace
        // A fresh draft per run: another run's screen never inherits it.
        key={run.id}
        run={run}
        suite={suite}
        allRuns={allRuns}
        onSave={saveExecutionRun}
        onComplete={complete}
        onReopen={reopen}
        onOpenSummary={() => onView("summary")}
        onBackHome={onBackHome}
      />
    );
  }
  return (
    <RunSummary
      run={run}
      suite={suite}
      allRuns={allRuns}
      onBackHome={onBackHome}
      onResumeExecution={() => onView("workspace")}
      onReopen={reopen}
      onSelectRun={onSelectRun}
      onSave={saveExecutionRun}
    />
  );
}
