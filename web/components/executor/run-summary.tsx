"use client";

import { DownloadIcon, Loader2Icon, PencilIcon } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { CategoryBadge, PriorityBadge } from "@/components/suites/badges";
import { Button } from "@/components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { computeRunCounts, resultOf, runProgress } from "@/lib/executions/counts";
import { testCaseIds } from "@/lib/executions/execution-suite";
import { runEvents } from "@/lib/executions/run-events";
import { formatDateTime } from "@/lib/format";
import { toast } from "@/lib/toast";
import type { ExecutionRun } from "@/lib/types/execution";
import { EditRunDialog, editedRun, type RunDetails } from "./edit-run-dialog";
import { ResultBadge } from "./result-badge";
import { ResultDonut } from "./result-donut";
import { RunStateBadge } from "./run-header-parts";
import { RunEventsList } from "./run-events-list";
import { ViewHeader } from "./view-header";
import type { RunSummaryProps } from "./view-props";

const CARD = "rounded-lg border border-border bg-card p-4 text-card-foreground";
const percentOf = (n: number, total: number) => (total === 0 ? 0 : Math.round((n / total) * 100));

// One run's details, figures, results, the suite's other runs and the run's events.
export function RunSummary(props: RunSummaryProps) {
  // Another run of the suite opens on its own Summary tab.
  return <RunSummaryView key={props.run.id} {...props} />;
}

function RunSummaryView({ run, suite, allRuns, onBackHome, onResumeExecution, onReopen, onSelectRun, onSave }: RunSummaryProps) {
  const completed = run.status === "completed";
  const [exporting, setExporting] = useState(false);
  const [editing, setEditing] = useState(false);
  const ids = useMemo(() => testCaseIds(suite), [suite]);
  const progress = useMemo(() => runProgress(ids, run.results), [ids, run.results]);
  const events = useMemo(() => runEvents(run), [run]);
  const otherRuns = useMemo(
    () => allRuns.filter((other) => other.id !== run.id).sort((a, b) => Date.parse(b.startedAt) - Date.parse(a.startedAt)),
    [allRuns, run.id],
  );

  const exportReport = async () => {
    setExporting(true);
    try {
      // The PDF library loads only when a report is asked for.
      const { exportExecutionReport } = await import("@/lib/executions/summary-report");
      if (await exportExecutionReport(run, suite)) toast.success("Execution Summary Report exported.");
    } catch {
      toast.error("Failed to export the report.");
    } finally {
      setExporting(false);
    }
  };

  const save = (details: RunDetails) => {
    setEditing(false);
    void onSave(editedRun(run, details)).then((stored) => {
      if (stored) toast.success("Run details updated.");
    });
  };

  return (
    <div data-slot="run-summary" className="flex min-w-0 flex-col gap-6">
      <ViewHeader
        onBack={onBackHome}
        crumb={run.name}
        title={run.name}
        badge={<RunStateBadge run={run} />}
        actions={
          <>
            <Button variant="outline" disabled={exporting} onClick={() => void exportReport()}>
              {exporting ? <Loader2Icon className="animate-spin" /> : <DownloadIcon />} Export Report
            </Button>
            <Button variant="outline" onClick={onResumeExecution}>
              {completed ? "View Execution" : "Resume Execution"}
            </Button>
            {completed && <Button onClick={onReopen}>Reopen Run</Button>}
          </>
        }
      />
      <Tabs defaultValue="summary">
        <TabsList className="max-w-full overflow-x-auto">
          <TabsTrigger value="summary">Summary</TabsTrigger>
          <TabsTrigger value="cases">Test Cases ({progress.total})</TabsTrigger>
          <TabsTrigger value="history">History</TabsTrigger>
          <TabsTrigger value="activity">Activity</TabsTrigger>
        </TabsList>
        <TabsContent value="summary" className="@container">
          <div className="grid gap-4 @2xl:grid-cols-2">
            <RunOverview run={run} featureName={suite.featureName} onEdit={() => setEditing(true)} />
            <Statistics progress={progress} recent={<RunEventsList events={events.slice(0, 5)} label="Recent activity" />} />
          </div>
        </TabsContent>
        <TabsContent value="cases">
          <CaseTable run={run} suite={suite} />
        </TabsContent>
        <TabsContent value="history">
          <OtherRuns runs={otherRuns} ids={ids} onSelectRun={onSelectRun} />
        </TabsContent>
        <TabsContent value="activity">
          <section aria-label="Run activity" className={CARD}>
            <RunEventsList events={events} label="Run events" />
          </section>
        </TabsContent>
      </Tabs>
      <EditRunDialog run={run} open={editing} onOpenChange={setEditing} onSave={save} />
    </div>
  );
}

function RunOverview({ run, featureName, onEdit }: { run: ExecutionRun; featureName: string; onEdit: () => void }) {
  const rows: [string, string][] = [
    ["Test Run Name", run.name],
    ["Test Suite", featureName],
    ["Environment", run.environment],
    ["Build Version", run.buildVersion || "—"],
    ["Browser / Device", run.browserDevice],
    ["Tester", run.tester || "—"],
    ["Started", formatDateTime(run.startedAt)],
    ["Last Updated", run.completedAt ? formatDateTime(run.completedAt) : "—"],
  ];
  return (
    <section aria-labelledby="run-overview" className={`${CARD} flex min-w-0 flex-col gap-3`}>
      <div className="flex items-center justify-between gap-2">
        <h2 id="run-overview" className="text-base font-semibold">
          Run Overview
        </h2>
        <Button size="sm" variant="outline" onClick={onEdit}>
          <PencilIcon /> Edit
        </Button>
      </div>
      <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-4 gap-y-2 text-sm">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted-foreground">{label}</dt>
            <dd className="truncate font-medium" title={value}>
              {value}
            </dd>
          </div>
        ))}
        {run.notes.trim() !== "" && (
          <div className="contents">
            <dt className="text-muted-foreground">Notes</dt>
            <dd className="break-words whitespace-pre-line">{run.notes}</dd>
          </div>
        )}
      </dl>
    </section>
  );
}

function Statistics({ progress, recent }: { progress: ReturnType<typeof runProgress>; recent: ReactNode }) {
  const { counts, total, percent } = progress;
  const legend: [string, number, string][] = [
    ["Passed", counts.pass, "bg-result-pass"],
    ["Failed", counts.fail, "bg-destructive"],
    ["Blocked", counts.blocked, "bg-result-blocked"],
    ["No Run", counts.no_run, "bg-muted-foreground"],
  ];
  return (
    <section aria-labelledby="run-statistics" className={`${CARD} flex min-w-0 flex-col gap-4`}>
      <h2 id="run-statistics" className="text-base font-semibold">
        Statistics
      </h2>
      <div className="flex flex-wrap items-center gap-6">
        <ResultDonut counts={counts} total={total} />
        <ul aria-label="Results" className="flex min-w-32 flex-col gap-1.5 text-sm">
          {legend.map(([label, n, dot]) => (
            <li key={label} className="flex items-center gap-2">
              <span aria-hidden className={`size-2.5 rounded-full ${dot}`} />
              <span>
                {label} {n} ({percentOf(n, total)}%)
              </span>
            </li>
          ))}
        </ul>
      </div>
      <div className="flex items-center gap-3">
        <div
          role="progressbar"
          aria-label="Progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="h-2 flex-1 overflow-hidden rounded-full bg-muted"
        >
          <div className="h-full rounded-full bg-primary" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-sm font-medium tabular-nums">{percent}%</span>
      </div>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-semibold">Recent Activity</h3>
        {recent}
      </div>
    </section>
  );
}

function CaseTable({ run, suite }: Pick<RunSummaryProps, "run" | "suite">) {
  return (
    <div className="overflow-x-auto rounded-lg border border-border">
      <table className="w-full min-w-[36rem] text-sm">
        <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
          <tr>
            <th className="px-3 py-2 font-medium">ID</th>
            <th className="px-3 py-2 font-medium">Test Case</th>
            <th className="px-3 py-2 font-medium">Priority</th>
            <th className="px-3 py-2 font-medium">Category</th>
            <th className="px-3 py-2 font-medium">Status</th>
          </tr>
        </thead>
        <tbody className="divide-y divide-border">
          {suite.testCases.map((testCase, index) => (
            <tr key={`${testCase.id}-${index}`}>
              <td className="px-3 py-2 font-mono text-xs whitespace-nowrap">{testCase.id}</td>
              <td className="max-w-0 truncate px-3 py-2" title={testCase.title}>
                {testCase.title}
              </td>
              <td className="px-3 py-2">
                <PriorityBadge priority={testCase.priority} />
              </td>
              <td className="px-3 py-2">
                <CategoryBadge category={testCase.category} />
              </td>
              <td className="px-3 py-2">
                <ResultBadge result={resultOf(run.results, testCase.id)} />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function OtherRuns({ runs, ids, onSelectRun }: { runs: ExecutionRun[]; ids: string[]; onSelectRun: (run: ExecutionRun) => void }) {
  if (runs.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">No other runs for this suite yet.</p>;
  return (
    <ul aria-label="Other runs" className="flex flex-col gap-2">
      {runs.map((other) => {
        const counts = computeRunCounts(ids, other.results);
        return (
          <li key={other.id}>
            <button
              type="button"
              onClick={() => onSelectRun(other)}
              className={`${CARD} flex w-full min-w-0 items-center justify-between gap-3 text-left transition-colors hover:bg-accent/40`}
            >
              <div className="min-w-0">
                <p className="truncate text-sm font-medium">{other.name}</p>
                <p className="text-xs text-muted-foreground">{formatDateTime(other.startedAt)}</p>
              </div>
              <div className="flex shrink-0 items-center gap-2">
                <RunStateBadge run={other} />
                <span className="text-xs tabular-nums text-muted-foreground">
                  {counts.pass}P / {counts.fail}F
                </span>
              </div>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
