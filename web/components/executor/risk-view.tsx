"use client";

import { useMemo, useState } from "react";
import { LoadFailure } from "@/components/common/load-failure";
import { PriorityBadge, SeverityBadge } from "@/components/suites/badges";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { SEVERITIES } from "@/lib/generation/types";
import { computeRiskEntries, failRateLabel, heatCellTooltip, heatColor, riskHeatMap, type RiskCell, type RiskEntry } from "@/lib/executions/risk";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import { cn } from "@/lib/utils";
import { AnalysisLoading, AnalysisSelect, Notice, Panel, TABLE_CELL, TABLE_HEAD } from "./analysis-parts";
import { useExecutionSuites } from "./use-execution-suites";
import { ViewHeader } from "./view-header";
import type { RiskViewProps } from "./view-props";

const TOP_LIMIT = 25;
const ALL_SUITES = "all";

export function RiskView({ onBack }: RiskViewProps) {
  const { executionRuns, loaded: runsLoaded } = useExecutionRuns();
  // Cases' severities and priorities are read, so this view reads every
  // suite whole, once it is shown.
  const { suites, loaded: suitesLoaded, status: suitesStatus, error: suitesError, retry: retrySuites } = useExecutionSuites();
  const [suiteId, setSuiteId] = useState(ALL_SUITES);
  const entries = useMemo(() => computeRiskEntries(suites, executionRuns), [suites, executionRuns]);
  const suiteOptions = useMemo(() => {
    const names = new Map(entries.map((entry) => [entry.suiteId, entry.suiteName]));
    return [...names].map(([value, label]) => ({ value, label })).sort((a, b) => a.label.localeCompare(b.label));
  }, [entries]);
  // A suite that went away leaves the filter on nothing rather than on all.
  const shown = useMemo(() => (suiteId === ALL_SUITES ? entries : entries.filter((entry) => entry.suiteId === suiteId)), [entries, suiteId]);

  const loaded = runsLoaded && suitesLoaded;
  return (
    <div data-slot="risk-view" className="flex flex-col gap-6">
      <ViewHeader
        onBack={onBack}
        crumb="Risk"
        title="Risk"
        subtitle="Test cases ranked by severity, priority, and failure history. Test these first."
        actions={
          loaded &&
          entries.length > 0 && (
            <AnalysisSelect label="Suite" value={suiteId} options={[{ value: ALL_SUITES, label: "All Suites" }, ...suiteOptions]} placeholder="Select a suite" onChange={setSuiteId} />
          )
        }
      />
      {suitesStatus === "failed" ? (
        <LoadFailure what="your test suites" error={suitesError} onRetry={retrySuites} />
      ) : !loaded ? (
        <AnalysisLoading label="Loading risk" />
      ) : entries.length === 0 ? (
        <Notice>No test cases yet. Generate a suite to see risk rankings here.</Notice>
      ) : shown.length === 0 ? (
        <Notice>No test cases match this filter.</Notice>
      ) : (
        <>
          <HeatMap entries={shown} />
          <TopRisks entries={shown} />
        </>
      )}
    </div>
  );
}

function HeatMap({ entries }: { entries: RiskEntry[] }) {
  const map = riskHeatMap(entries);
  return (
    <Panel
      title="Risk by Feature"
      aside={
        <span aria-label="Legend" className="flex items-center gap-2 text-xs text-muted-foreground">
          Lower risk
          <span aria-hidden className="h-2 w-20 rounded-full" style={{ background: `linear-gradient(to right, ${heatColor(0).rgb}, ${heatColor(1).rgb})` }} />
          Higher risk
        </span>
      }
    >
      {/* No grid gap, and the panel's padding lent to the grid: the five
          columns then fit the default window and scroll sideways only in a
          narrower one. */}
      <div className="-mx-2 overflow-x-auto pb-2">
        <div role="table" aria-label="Risk by module and severity" className="grid grid-cols-[minmax(140px,200px)_repeat(4,84px)]">
          <div role="row" className="contents">
            <span role="columnheader" aria-label="Module" />
            {SEVERITIES.map((severity) => (
              <span key={severity} role="columnheader" className="px-0.5 pb-1 text-center text-xs font-medium text-muted-foreground">
                {severity}
              </span>
            ))}
          </div>
          {map.modules.map((module) => (
            <div key={module} role="row" className="contents">
              <span role="rowheader" className="my-0.5 flex h-10 min-w-0 items-center pr-2 pl-2 text-sm" title={module}>
                <span className="truncate">{module}</span>
              </span>
              {(map.rows.get(module) ?? []).map((cell, index) => (
                <HeatCell key={SEVERITIES[index]} cell={cell} max={map.max} />
              ))}
            </div>
          ))}
        </div>
      </div>
    </Panel>
  );
}

function HeatCell({ cell, max }: { cell: RiskCell | null; max: number }) {
  const text = heatCellTooltip(cell);
  const color = cell ? heatColor(cell.avgScore / max) : null;
  return (
    <span className="p-0.5">
      <Tooltip>
        <TooltipTrigger
          render={<span role="cell" tabIndex={0} aria-label={text} />}
          className={cn(
            "relative flex h-10 items-center justify-center overflow-hidden rounded-md text-sm font-medium tabular-nums outline-none focus-visible:ring-2 focus-visible:ring-ring",
            !cell && "border border-dashed border-border",
          )}
        >
          {color && <span aria-hidden data-slot="heat-fill" className="absolute inset-0" style={{ background: color.rgb, opacity: color.opacity }} />}
          {cell && <span className="relative">{cell.count}</span>}
        </TooltipTrigger>
        <TooltipContent>{text}</TooltipContent>
      </Tooltip>
    </span>
  );
}

function TopRisks({ entries }: { entries: RiskEntry[] }) {
  const top = entries.slice(0, TOP_LIMIT);
  return (
    <Panel
      title="Highest Risk Test Cases"
      aside={entries.length > TOP_LIMIT && <span className="text-sm text-muted-foreground">{`Showing top ${TOP_LIMIT} of ${entries.length}`}</span>}
    >
      <div className="overflow-x-auto rounded-md border border-border">
        <table className="w-full text-sm">
          <thead className={TABLE_HEAD}>
            <tr>
              <th>Test Case</th>
              <th>Suite</th>
              <th>Severity</th>
              <th>Priority</th>
              <th className="text-right">Fail Rate</th>
              <th className="text-right">Runs</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-border">
            {top.map((entry, index) => (
              <tr key={`${entry.suiteId}-${entry.testCase.id}-${index}`}>
                <td className={cn(TABLE_CELL, "max-w-52 truncate")} title={entry.testCase.title}>
                  {entry.testCase.title}
                </td>
                <td className={cn(TABLE_CELL, "max-w-36 truncate")}>{entry.suiteName}</td>
                <td className={TABLE_CELL}>
                  <SeverityBadge severity={entry.testCase.severity} />
                </td>
                <td className={TABLE_CELL}>
                  <PriorityBadge priority={entry.testCase.priority} />
                </td>
                <td className={cn(TABLE_CELL, "text-right whitespace-nowrap tabular-nums", entry.graded === 0 && "text-muted-foreground")}>{failRateLabel(entry)}</td>
                <td className={cn(TABLE_CELL, "text-right tabular-nums")}>{entry.graded}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Panel>
  );
}
