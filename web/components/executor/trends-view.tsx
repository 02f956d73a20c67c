"use client";

import { TriangleAlertIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { Badge } from "@/components/ui/badge";
import { CartesianGrid, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import {
  byStartOldestFirst,
  computeTestCaseTrends,
  flakyTableRows,
  isFlaky,
  isLiveCompletedRun,
  passRatePoints,
  trendSuites,
  type PassRatePoint,
  type TestCaseTrend,
} from "@/lib/executions/trends";
import { formatDate } from "@/lib/format";
import type { TestCaseHeading } from "@/lib/storage/types";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import { cn } from "@/lib/utils";
import { ResultBadge } from "./result-badge";
import { AnalysisLoading, AnalysisSelect, AXIS_TICK, CHART_TOOLTIP_STYLE, Notice, Panel, TABLE_CELL, TABLE_HEAD, useChartColor } from "./analysis-parts";
import { useExecutionSuiteSummaries } from "./use-execution-suites";
import { ViewHeader } from "./view-header";
import type { TrendsViewProps } from "./view-props";


export function TrendsView({ onBack, initialSuiteId }: TrendsViewProps) {
  const { executionRuns, loaded: runsLoaded } = useExecutionRuns();
  // Trends show case titles only.
  const { suites, loaded: suitesLoaded } = useExecutionSuiteSummaries();
  const [picked, setPicked] = useState<string | null>(null);
  const eligible = useMemo(() => trendSuites(suites, executionRuns), [suites, executionRuns]);
  const chosenId = picked ?? initialSuiteId ?? eligible[0]?.id ?? "";
  const suite = eligible.find((candidate) => candidate.id === chosenId);
  const runs = useMemo(
    () => (suite ? byStartOldestFirst(executionRuns.filter((run) => run.suiteId === suite.id && isLiveCompletedRun(run))) : []),
    [suite, executionRuns],
  );

  const loaded = runsLoaded && suitesLoaded;
  return (
    <div data-slot="trends-view" className="flex flex-col gap-6">
      <ViewHeader
        onBack={onBack}
        crumb="Trends"
        title="Trends"
        subtitle="Pass rate over time and flaky test detection, per suite."
        actions={
          loaded && (
            <AnalysisSelect
              label="Suite"
              value={chosenId}
              placeholder="Select a suite"
              options={eligible.map((candidate) => ({ value: candidate.id, label: candidate.featureName }))}
              onChange={setPicked}
            />
          )
        }
      />
      {!loaded ? (
        <AnalysisLoading label="Loading trends" />
      ) : !suite ? (
        <Notice>Complete at least one execution run to see trends here.</Notice>
      ) : runs.length < 2 ? (
        <Notice>Complete at least 2 runs of this suite to see pass rate trends.</Notice>
      ) : (
        <>
          <PassRateChart points={passRatePoints(runs)} />
          <FlakyTable rows={flakyTableRows(computeTestCaseTrends(suite.testCases, runs))} />
        </>
      )}
    </div>
  );
}

function PassRateChart({ points }: { points: PassRatePoint[] }) {
  const color = useChartColor();
  return (
    <Panel title="Pass Rate Over Time" aside={<span className="text-sm text-muted-foreground">{points.length} completed runs</span>}>
      <div data-slot="pass-rate-chart" className="h-56 w-full">
        <ResponsiveContainer width="100%" height="100%">
          <LineChart data={points} margin={{ top: 8, right: 12, bottom: 0, left: -12 }}>
            <CartesianGrid strokeDasharray="3 3" stroke="var(--border)" vertical={false} />
            <XAxis dataKey="label" tick={AXIS_TICK} stroke="var(--border)" />
            <YAxis domain={[0, 100]} ticks={[0, 25, 50, 75, 100]} tickFormatter={(value: number) => `${value}%`} tick={AXIS_TICK} stroke="var(--border)" />
            <Tooltip
              {...CHART_TOOLTIP_STYLE}
              labelFormatter={(_, payload) => {
                const point = payload?.[0]?.payload as PassRatePoint | undefined;
                return point ? formatDate(point.startedAt) : "";
              }}
              formatter={(value) => [`${String(value)}%`, "Pass rate"]}
            />
            {/* Redrawn on every store change, so no replayed animation. */}
            <Line
              type="monotone"
              dataKey="value"
              name="Pass rate"
              stroke={color}
              strokeWidth={2}
              dot={{ r: 3, fill: color, stroke: color }}
              isAnimationActive={false}
            />
          </LineChart>
        </ResponsiveContainer>
      </div>
    </Panel>
  );
}

function FlakyTable({ rows }: { rows: TestCaseTrend<TestCaseHeading>[] }) {
  const flaky = rows.filter(isFlaky).length;
  return (
    <Panel
      title="Flaky Tests"
      aside={
        flaky > 0 && (
          <Badge data-slot="flaky-count" tone="none" className="border-warning/25 bg-warning/10 text-warning">
            {flaky}
          </Badge>
        )
      }
    >
      {rows.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No graded test case results yet for this suite.</p>
      ) : (
        <div className="overflow-x-auto rounded-md border border-border">
          <table className="w-full text-sm">
            <thead className={TABLE_HEAD}>
              <tr>
                <th>Test Case</th>
                <th>Last Result</th>
                <th className="text-right">Passed</th>
                <th className="text-right">Failed</th>
                <th className="text-right">Result Flips</th>
                <th>Status</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-border">
              {rows.map((row, index) => (
                <tr key={`${row.testCase.id}-${index}`}>
                  <td className={cn(TABLE_CELL, "max-w-64 truncate")} title={row.testCase.title}>
                    {row.testCase.title}
                  </td>
                  <td className={TABLE_CELL}>
                    {row.lastResult && <ResultBadge result={row.lastResult} />}
                  </td>
                  <td className={cn(TABLE_CELL, "text-right tabular-nums")}>{row.passCount}</td>
                  <td className={cn(TABLE_CELL, "text-right tabular-nums")}>{row.failCount}</td>
                  <td className={cn(TABLE_CELL, "text-right tabular-nums")}>{row.transitions}</td>
                  <td className={TABLE_CELL}>
                    {isFlaky(row) ? (
                      <span className="inline-flex items-center gap-1 font-medium text-warning">
                        <TriangleAlertIcon aria-hidden className="size-3.5" />
                        Flaky
                      </span>
                    ) : (
                      <span className="text-muted-foreground">Stable</span>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Panel>
  );
}
