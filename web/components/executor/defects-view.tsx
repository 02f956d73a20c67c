"use client";

import { ExternalLinkIcon } from "lucide-react";
import { useMemo, useState, type MouseEvent } from "react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { LoadFailure } from "@/components/common/load-failure";
import { SeverityBadge } from "@/components/suites/badges";
import { Button } from "@/components/ui/button";
import { SEVERITIES } from "@/lib/generation/types";
import {
  ALL,
  collectDefectEntries,
  defectModuleOptions,
  defectsBySeverity,
  defectsBySuiteName,
  defectSuiteOptions,
  filterDefects,
  NO_DEFECT_FILTERS,
  suitesAffected,
  weeklyDefectCounts,
  type DefectEntry,
  type DefectFilters,
} from "@/lib/executions/defects";
import type { DefectRef } from "@/lib/executions/defect-refs";
import { formatDate, isWithinDays } from "@/lib/format";
import { openExternalUrl } from "@/lib/host/external-url";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import { cn } from "@/lib/utils";
import { AnalysisLoading, AnalysisSelect, AXIS_TICK, CHART_TOOLTIP_STYLE, Notice, Panel, TABLE_CELL, TABLE_HEAD, useChartColor } from "./analysis-parts";
import { useExecutionSuites } from "./use-execution-suites";
import { ViewHeader } from "./view-header";
import type { DefectsViewProps } from "./view-props";

const RECENT_LIMIT = 20;

export function DefectsView({ onBack }: DefectsViewProps) {
  const { executionRuns, loaded: runsLoaded } = useExecutionRuns();
  // Cases' severities and priorities are read, so this view reads every
  // suite whole, once it is shown.
  const { suites, loaded: suitesLoaded, status: suitesStatus, error: suitesError, retry: retrySuites } = useExecutionSuites();
  const [filters, setFilters] = useState<DefectFilters>(NO_DEFECT_FILTERS);
  const entries = useMemo(() => collectDefectEntries(suites, executionRuns), [suites, executionRuns]);
  const shown = useMemo(() => filterDefects(entries, filters), [entries, filters]);

  const loaded = runsLoaded && suitesLoaded;
  return (
    <div data-slot="defects-view" className="@container flex flex-col gap-6">
      <ViewHeader onBack={onBack} crumb="Defects" title="Defects" subtitle="Bugs filed from failed test executions, across every suite." />
      {suitesStatus === "failed" ? (
        <LoadFailure what="your test suites" error={suitesError} onRetry={retrySuites} />
      ) : !loaded ? (
        <AnalysisLoading label="Loading defects" />
      ) : entries.length === 0 ? (
        <Notice>No defects filed yet. File a bug from a failed test case to see it here.</Notice>
      ) : (
        <>
          <Filters entries={entries} filters={filters} onChange={setFilters} />
          {shown.length === 0 ? <Notice>No defects match these filters.</Notice> : <DefectFigures entries={shown} />}
        </>
      )}
    </div>
  );
}

function Filters({ entries, filters, onChange }: { entries: DefectEntry[]; filters: DefectFilters; onChange: (filters: DefectFilters) => void }) {
  const set = (change: Partial<DefectFilters>) => onChange({ ...filters, ...change });
  const anySet = filters.suiteId !== ALL || filters.module !== ALL || filters.severity !== ALL;
  return (
    <div role="group" aria-label="Filters" className="flex flex-wrap items-center gap-2">
      <AnalysisSelect
        label="Suite"
        value={filters.suiteId}
        options={[{ value: ALL, label: "All Suites" }, ...defectSuiteOptions(entries)]}
        onChange={(suiteId) => set({ suiteId })}
      />
      <AnalysisSelect
        label="Module"
        value={filters.module}
        options={[{ value: ALL, label: "All Modules" }, ...defectModuleOptions(entries).map((module) => ({ value: module, label: module }))]}
        onChange={(module) => set({ module })}
      />
      <AnalysisSelect
        label="Severity"
        value={filters.severity}
        options={[{ value: ALL, label: "All Severities" }, ...SEVERITIES.map((severity) => ({ value: severity, label: severity }))]}
        onChange={(severity) => set({ severity })}
      />
      {anySet && (
        <Button variant="ghost" size="sm" onClick={() => onChange(NO_DEFECT_FILTERS)}>
          Clear filters
        </Button>
      )}
    </div>
  );
}

function DefectFigures({ entries }: { entries: DefectEntry[] }) {
  const weeks = weeklyDefectCounts(entries);
  return (
    <>
      <ul aria-label="Defect figures" className="grid grid-cols-3 gap-3">
        <Tile label="Total Defects" value={entries.length} />
        <Tile label="Filed This Week" value={weeks[weeks.length - 1].count} />
        <Tile label="Suites Affected" value={suitesAffected(entries)} />
      </ul>
      <WeeklyChart weeks={weeks.map((week) => ({ label: formatDate(week.weekStart), count: week.count }))} />
      <div className="grid gap-6 @2xl:grid-cols-2">
        <Panel title="By Suite">
          <BySuite entries={entries} />
        </Panel>
        <Panel title="By Severity">
          <ul className="flex flex-wrap gap-2">
            {defectsBySeverity(entries).map(({ severity, count }) => (
              <li key={severity} className="flex items-center gap-1.5 text-sm">
                <SeverityBadge severity={severity} />
                <span className="tabular-nums">{count}</span>
              </li>
            ))}
          </ul>
        </Panel>
      </div>
      <RecentDefects entries={entries} />
    </>
  );
}

function Tile({ label, value }: { label: string; value: number }) {
  return (
    <li className="flex min-w-0 flex-col gap-1 rounded-lg border border-border bg-card p-4">
      <span className="truncate text-xs text-muted-foreground">{label}</span>
      <span className="text-2xl font-semibold tabular-nums">{value}</span>
    </li>
  );
}

function WeeklyChart({ weeks }: { weeks: { label: string; count: number }[] }) {
  const color = useChartColor();
  return (
    <Panel title="Defects Filed, Last 8 Weeks">
      <div data-slot="weekly-defects-chart" className="h-52 w-full">
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={weeks} margin={{ top: 8, right: 12, bottom: 0, left: -20 }}>
            <CartesianGrid strokeDasharray="3 3" stroke="var(--border)" vertical={false} />
            <XAxis dataKey="label" tick={AXIS_TICK} stroke="var(--border)" interval="preserveStartEnd" />
            <YAxis allowDecimals={false} tick={AXIS_TICK} stroke="var(--border)" />
            <Tooltip
              {...CHART_TOOLTIP_STYLE}
              cursor={{ fill: "var(--muted)" }}
              labelFormatter={(label) => `Week of ${String(label)}`}
              formatter={(value) => [String(value), "Defects"]}
            />
            <Bar dataKey="count" name="Defects" fill={color} radius={[4, 4, 0, 0]} isAnimationActive={false} />
          </BarChart>
        </ResponsiveContainer>
      </div>
    </Panel>
  );
}

function BySuite({ entries }: { entries: DefectEntry[] }) {
  const rows = defectsBySuiteName(entries);
  if (rows.length === 0) return <p className="text-sm text-muted-foreground">No data yet.</p>;
  return (
    <ul className="flex flex-col gap-2 text-sm">
      {rows.map((row) => (
        <li key={row.name} className="flex items-center justify-between gap-3">
          <span className="truncate">{row.name}</span>
          <span className="tabular-nums text-muted-foreground">{row.count}</span>
        </li>
      ))}
    </ul>
  );
}

function RecentDefects({ entries }: { entries: DefectEntry[] }) {
  const recent = entries.slice(0, RECENT_LIMIT);
  return (
    <Panel
      title="Recent Defects"
      aside={entries.length > RECENT_LIMIT && <span className="text-sm text-muted-foreground">{`Showing ${RECENT_LIMIT} of ${entries.length}`}</span>}
    >
      <div className="overflow-x-auto rounded-md border border-border">
        <table className="w-full text-sm">
          <thead className={TABLE_HEAD}>
            <tr>
              <th>Test Case</th>
              <th>Suite</th>
              <th>Severity</th>
              <th>Filed</th>
              <th>Ticket</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-border">
            {recent.map((entry) => (
              <tr key={`${entry.runId}-${entry.testCaseId}`}>
                <td className={cn(TABLE_CELL, "max-w-52 truncate")} title={entry.testCaseTitle}>
                  {entry.testCaseTitle}
                </td>
                <td className={cn(TABLE_CELL, "max-w-36 truncate")}>{entry.suiteName}</td>
                <td className={TABLE_CELL}>
                  <SeverityBadge severity={entry.severity} />
                </td>
                <td className={cn(TABLE_CELL, "whitespace-nowrap")}>{isWithinDays(entry.executedAt, 1) ? "Today" : formatDate(entry.executedAt)}</td>
                <td className={TABLE_CELL}>
                  {entry.refs.length === 0 ? (
                    <span className="break-words text-muted-foreground">{entry.rawRef}</span>
                  ) : (
                    <span className="flex flex-wrap gap-x-3 gap-y-1">
                      {entry.refs.map((ref, index) => (
                        <TicketLink key={`${ref.url}-${index}`} defect={ref} />
                      ))}
                    </span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Panel>
  );
}

function TicketLink({ defect }: { defect: DefectRef }) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    void openExternalUrl(defect.url).catch(() => {});
  };
  return (
    <a
      href={defect.url}
      target="_blank"
      rel="noopener noreferrer"
      onClick={open}
      className="inline-flex items-center gap-1 font-medium whitespace-nowrap text-primary underline-offset-4 hover:underline"
    >
      {defect.key}
      <ExternalLinkIcon aria-hidden className="size-3.5" />
    </a>
  );
}
