"use client";

import { BanIcon, CircleCheckIcon, CircleIcon, CircleMinusIcon, CircleXIcon } from "lucide-react";
import { useEffect, useRef, type ComponentType } from "react";
import { SearchInput } from "@/components/common/search-input";
import { Badge } from "@/components/ui/badge";
import { resultOf } from "@/lib/executions/counts";
import type { TestCase } from "@/lib/generation/types";
import { PRIORITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { RESULT_LABELS, type ExecutionResult, type ExecutionRun } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

const RESULT_ICONS: Readonly<Record<ExecutionResult, { icon: ComponentType<{ className?: string }>; tone: string }>> = {
  pass: { icon: CircleCheckIcon, tone: "text-result-pass" },
  fail: { icon: CircleXIcon, tone: "text-result-fail" },
  blocked: { icon: BanIcon, tone: "text-result-blocked" },
  no_run: { icon: CircleIcon, tone: "text-muted-foreground/50" },
  na: { icon: CircleMinusIcon, tone: "text-muted-foreground/50" },
};

export function CaseList({
  cases,
  run,
  selectedId,
  search,
  onSearch,
  onPick,
}: {
  cases: TestCase[];
  run: ExecutionRun;
  selectedId: string | null;
  search: string;
  onSearch: (text: string) => void;
  onPick: (testCaseId: string) => void;
}) {
  const list = useRef<HTMLUListElement>(null);
  // Next Test walks the list: keep the selected row in sight within the
  // list, without moving the page away from what the tester reads.
  useEffect(() => {
    const box = list.current;
    const row = box?.querySelector("[aria-current=true]");
    if (!box || !row) return;
    const outer = box.getBoundingClientRect();
    const inner = row.getBoundingClientRect();
    if (inner.top < outer.top) box.scrollTop -= outer.top - inner.top;
    else if (inner.bottom > outer.bottom) box.scrollTop += inner.bottom - outer.bottom;
  }, [selectedId]);
  return (
    <div className="flex min-w-0 flex-col gap-2">
      <SearchInput value={search} onChange={onSearch} placeholder="Search test cases..." aria-label="Search test cases" />
      <ul ref={list} aria-label="Test cases" className="flex max-h-52 flex-col gap-1 overflow-y-auto @2xl:max-h-[calc(100vh-19rem)]">
        {cases.map((testCase, index) => {
          const result = resultOf(run.results, testCase.id);
          const { icon: Icon, tone } = RESULT_ICONS[result];
          const selected = testCase.id === selectedId;
          return (
            <li key={`${testCase.id}-${index}`}>
              <button
                type="button"
                aria-current={selected ? "true" : undefined}
                data-case-id={testCase.id}
                onClick={() => onPick(testCase.id)}
                className={cn(
                  "flex w-full items-center gap-2 rounded-md border border-transparent px-2 py-1.5 text-left outline-none hover:bg-muted/60 focus-visible:ring-2 focus-visible:ring-ring",
                  selected && "border-primary/30 bg-primary/10 hover:bg-primary/10",
                )}
              >
                <Icon aria-label={RESULT_LABELS[result]} className={cn("size-4 shrink-0", tone)} />
                <span className="shrink-0 font-mono text-xs text-muted-foreground">{testCase.id}</span>
                <span className="min-w-0 flex-1 truncate text-sm" title={testCase.title}>
                  {testCase.title}
                </span>
                <Badge tone="none" className={cn("shrink-0 rounded px-1 py-0 text-[10px] leading-4", PRIORITY_BADGE_CLASSES[testCase.priority])}>
                  {testCase.priority}
                </Badge>
              </button>
            </li>
          );
        })}
        {cases.length === 0 && <li className="px-2 py-4 text-center text-sm text-muted-foreground">No test cases match.</li>}
      </ul>
    </div>
  );
}
