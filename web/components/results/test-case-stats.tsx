"use client";

import { useMemo, type ReactNode } from "react";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { TestCase } from "@/lib/generation/types";
import { AUTOMATION_FEATURE_ENABLED } from "@/lib/suites/constants";
import { isFilterActive, toggleFilterValue, DEFAULT_TEST_CASE_FILTERS, type TestCaseFilterKey, type TestCaseFilters } from "@/lib/suites/test-case-filters";
import { cn } from "@/lib/utils";
import { countByFirstAppearance, percent } from "./test-plan-figures";

const SEVERITY_BARS: Record<string, string> = {
  Trivial: "bg-level-low",
  Minor: "bg-level-medium",
  Major: "bg-level-major",
  Critical: "bg-destructive",
};
const PRIORITY_BARS: Record<string, string> = { Low: "bg-level-low", Medium: "bg-level-medium", High: "bg-destructive" };

export function TestCaseStats({
  testCases,
  filters,
  onFiltersChange,
}: {
  testCases: TestCase[];
  filters: TestCaseFilters;
  onFiltersChange: (filters: TestCaseFilters) => void;
}) {
  const toggle = <K extends TestCaseFilterKey>(key: K, value: TestCaseFilters[K]) => onFiltersChange(toggleFilterValue(filters, key, value));
  // Counted once per list: the tiles are drawn again on every keystroke of
  // the table's search, over thousands of cases.
  const figures = useMemo(() => countFigures(testCases), [testCases]);
  const { automation, categories } = figures;

  return (
    <div className="grid gap-4 rounded-lg border border-border bg-card p-5">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <StatTile
          label="Total Test Cases"
          value={String(testCases.length)}
          tooltip="All test cases generated for this suite. Click to clear active filters."
          active={!isFilterActive(filters)}
          onClick={() => onFiltersChange({ ...DEFAULT_TEST_CASE_FILTERS })}
        />
        {AUTOMATION_FEATURE_ENABLED ? (
          <StatTile
            label="Automation Candidates"
            value={`${automation} (${percent(automation, testCases.length)}%)`}
            tooltip="Test cases flagged as good automation candidates."
            active={filters.automation === "yes"}
            onClick={() => toggle("automation", "yes")}
          />
        ) : (
          <StatTile
            label="Critical Severity"
            value={String(figures.critical)}
            tooltip="Test cases marked Critical severity, highest risk if broken."
            active={filters.severity === "Critical"}
            onClick={() => toggle("severity", "Critical")}
          />
        )}
        <StatTile
          label="High Priority"
          value={String(figures.high)}
          tooltip="Test cases marked High priority for execution."
          active={filters.priority === "High"}
          onClick={() => toggle("priority", "High")}
        />
        <StatTile label="Categories Covered" value={String(categories)} tooltip="Distinct testing categories represented in this suite." />
      </div>
      <div className="grid gap-4 md:grid-cols-3">
        <Distribution
          title="By Category"
          rows={figures.category}
          total={testCases.length}
          active={filters.category}
          barClass={() => "bg-primary"}
          onToggle={(value) => toggle("category", value)}
        />
        <Distribution
          title="By Severity"
          rows={figures.severity}
          total={testCases.length}
          active={filters.severity}
          barClass={(value) => SEVERITY_BARS[value] ?? "bg-primary"}
          onToggle={(value) => toggle("severity", value)}
        />
        <Distribution
          title="By Priority"
          rows={figures.priority}
          total={testCases.length}
          active={filters.priority}
          barClass={(value) => PRIORITY_BARS[value] ?? "bg-primary"}
          onToggle={(value) => toggle("priority", value)}
        />
      </div>
    </div>
  );
}

function StatTile({
  label,
  value,
  tooltip,
  active = false,
  onClick,
}: {
  label: string;
  value: string;
  tooltip: string;
  active?: boolean;
  onClick?: () => void;
}) {
  const body: ReactNode = (
    <>
      <span className="text-xs font-medium text-muted-foreground">{label}</span>
      <span className="text-2xl font-semibold">{value}</span>
    </>
  );
  const tileClass = cn(
    "flex flex-col items-start gap-0.5 rounded-lg border p-3 text-left",
    active ? "border-primary bg-primary/5" : "border-border",
    onClick && "transition-colors hover:bg-accent",
  );
  return (
    <Tooltip>
      <TooltipTrigger
        render={
          onClick ? <button type="button" aria-pressed={active} onClick={onClick} className={tileClass} /> : <div tabIndex={0} className={tileClass} />
        }
      >
        {body}
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

function countFigures(testCases: readonly TestCase[]) {
  let automation = 0;
  let critical = 0;
  let high = 0;
  for (const testCase of testCases) {
    if (testCase.automationCandidate) automation++;
    if (testCase.severity === "Critical") critical++;
    if (testCase.priority === "High") high++;
  }
  const category = countByFirstAppearance(testCases, (testCase) => testCase.category);
  return {
    automation,
    critical,
    high,
    categories: category.length,
    category,
    severity: countByFirstAppearance(testCases, (testCase) => testCase.severity),
    priority: countByFirstAppearance(testCases, (testCase) => testCase.priority),
  };
}

function Distribution({
  title,
  rows,
  total,
  active,
  barClass,
  onToggle,
}: {
  title: string;
  rows: { value: string; count: number }[];
  total: number;
  active: string;
  barClass: (value: string) => string;
  onToggle: (value: never) => void;
}) {
  if (rows.length === 0) return null;
  return (
    <div>
      <h3 className="mb-2 text-sm font-semibold">{title}</h3>
      <div className="grid gap-1">
        {rows.map(({ value, count }) => (
          <button
            key={value}
            type="button"
            aria-pressed={active === value}
            onClick={() => onToggle(value as never)}
            className={cn(
              "grid grid-cols-[6rem_1fr_2rem] items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-accent",
              active === value && "bg-primary/10",
            )}
          >
            <span className="truncate">{value}</span>
            <span className="h-2 overflow-hidden rounded-full bg-muted">
              <span className={cn("block h-full rounded-full", barClass(value))} style={{ width: `${percent(count, total)}%` }} />
            </span>
            <span className="text-right tabular-nums text-muted-foreground">{count}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
