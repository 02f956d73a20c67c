"use client";

import { Loader2Icon, MoreHorizontalIcon, Trash2Icon, XIcon } from "lucide-react";
import { memo, useCallback, useMemo, useRef, type KeyboardEvent, type MouseEvent } from "react";
import { useWindowRows } from "@/components/common/window-rows";
import { Button } from "@/components/ui/button";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  SharedDropdownMenu,
  useDropdownMenuHandle,
  type DropdownMenuHandle,
} from "@/components/ui/menu";
import { formatRelativeTime, joinMeta, plural } from "@/lib/format";
import type { TestSuiteSummary } from "@/lib/storage/types";
import type { Selection } from "@/lib/suites/selection";
import { cn } from "@/lib/utils";

export interface SuiteRowActions {
  onOpenFullPage: (suite: TestSuiteSummary) => void;
  onRename: (suite: TestSuiteSummary) => void;
  onDuplicate: (suite: TestSuiteSummary) => void;
  onRecycle: (suite: TestSuiteSummary) => void;
}

// A row with its labels on one line; rows are measured once drawn.
const SUITE_ROW_HEIGHT = 92;
const ROW_GAP = 8;

export function GeneratingRow({ featureName, module, seconds }: { featureName: string; module: string; seconds: number }) {
  return (
    <li data-slot="generating-suite-row" className="flex items-center gap-3 rounded-md border border-dashed border-primary/40 bg-primary/5 p-3">
      <Loader2Icon aria-hidden className="size-4 shrink-0 animate-spin text-primary" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{featureName.trim() || "Untitled feature"}</p>
        <p className="truncate text-xs text-muted-foreground">{joinMeta([module.trim(), "Generating..."])}</p>
      </div>
      <span className="text-xs text-muted-foreground tabular-nums">{`${seconds}s`}</span>
    </li>
  );
}

export function SuiteList({
  suites,
  selection,
  openSuiteId,
  optimizing,
  reviewing,
  onRowClick,
  onOpen,
  onClearSelection,
  onDeleteSelected,
  actions,
  selectedCount,
  generatingRow,
}: {
  suites: TestSuiteSummary[];
  selection: Selection;
  openSuiteId: string | null;
  optimizing: ReadonlySet<string>;
  reviewing: ReadonlySet<string>;
  onRowClick: (event: MouseEvent, suite: TestSuiteSummary) => void;
  onOpen: (suite: TestSuiteSummary) => void;
  onClearSelection: () => void;
  onDeleteSelected: () => void;
  actions: SuiteRowActions;
  selectedCount: number;
  generatingRow: React.ReactNode;
}) {
  // A thousand rows with their menus take the page thread for a second; only
  // those near the window are drawn.
  const rows = useWindowRows<HTMLUListElement>({
    count: suites.length,
    estimateSize: () => SUITE_ROW_HEIGHT,
    getItemKey: useCallback((index: number) => suites[index].id, [suites]),
    spacer: "li",
    gap: ROW_GAP,
    urgent: false,
  });
  // The list re-renders as the page scrolls; handlers that stay the same
  // let the rows whose suite and marks are unchanged skip it.
  const latest = useRef({ onRowClick, onOpen });
  latest.current = { onRowClick, onOpen };
  // The rows share one menu, each handing it its suite.
  const menu = useDropdownMenuHandle<TestSuiteSummary>();
  const handlers = useMemo<RowHandlers>(
    () => ({
      click: (event, suite) => latest.current.onRowClick(event, suite),
      open: (suite) => latest.current.onOpen(suite),
      menu,
    }),
    [menu],
  );
  return (
    <div className="flex flex-col gap-2">
      {selectedCount > 0 && (
        <div role="toolbar" aria-label="Selected test suites" className="flex items-center gap-2 rounded-md border border-border bg-muted/50 p-2">
          <Button variant="ghost" size="sm" onClick={onClearSelection}>
            <XIcon /> Clear
          </Button>
          <span className="text-sm font-medium">{`${selectedCount} selected`}</span>
          <Button variant="destructive" size="sm" className="ml-auto" onClick={onDeleteSelected}>
            <Trash2Icon /> Delete
          </Button>
        </div>
      )}
      <ul ref={rows.bodyRef} aria-label="Test suites" className="flex flex-col gap-2">
        {generatingRow}
        {suites.length === 0 && <li className="py-6 text-center text-sm text-muted-foreground">No suites match your search.</li>}
        {rows.before}
        {rows.indexes.map((index) => {
          const suite = suites[index];
          return (
            <SuiteRow
              key={suite.id}
              index={index}
              measure={rows.virtualizer.measureElement}
              suite={suite}
              selected={selection.selected.has(suite.id)}
              open={suite.id === openSuiteId}
              optimizing={optimizing.has(suite.id)}
              reviewing={reviewing.has(suite.id)}
              handlers={handlers}
            />
          );
        })}
        {rows.after}
      </ul>
      <SharedDropdownMenu handle={menu}>
        {(suite) => (
          <DropdownMenuContent align="end">
            <DropdownMenuItem onClick={() => actions.onOpenFullPage(suite)}>Open full page</DropdownMenuItem>
            <DropdownMenuItem onClick={() => actions.onRename(suite)}>Rename</DropdownMenuItem>
            <DropdownMenuItem onClick={() => actions.onDuplicate(suite)}>Duplicate</DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" onClick={() => actions.onRecycle(suite)}>
              Move to Recycle Bin
            </DropdownMenuItem>
          </DropdownMenuContent>
        )}
      </SharedDropdownMenu>
    </div>
  );
}

function Label({ className, children }: { className?: string; children: React.ReactNode }) {
  return <span className={cn("inline-flex items-center gap-1 rounded-md border border-border px-1.5 py-0.5 text-[11px]", className)}>{children}</span>;
}

interface RowHandlers {
  click: (event: MouseEvent, suite: TestSuiteSummary) => void;
  open: (suite: TestSuiteSummary) => void;
  menu: DropdownMenuHandle<TestSuiteSummary>;
}

const SuiteRow = memo(function SuiteRow({
  index,
  measure,
  suite,
  selected,
  open,
  optimizing,
  reviewing,
  handlers,
}: {
  index: number;
  measure: (element: Element | null) => void;
  suite: TestSuiteSummary;
  selected: boolean;
  open: boolean;
  optimizing: boolean;
  reviewing: boolean;
  handlers: RowHandlers;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && event.target === event.currentTarget) handlers.open(suite);
  };
  return (
    <li
      ref={measure}
      data-index={index}
      data-suite-id={suite.id}
      tabIndex={0}
      data-selected={selected || undefined}
      aria-current={open ? "true" : undefined}
      onMouseDown={(event) => {
        // A shift-click selects rows, not text.
        if (event.shiftKey) event.preventDefault();
      }}
      onClick={(event) => handlers.click(event, suite)}
      onKeyDown={onKeyDown}
      className={cn(
        "group relative cursor-pointer rounded-md border border-border p-3 outline-none hover:bg-muted/40 focus-visible:ring-2 focus-visible:ring-ring",
        open && "border-primary/50 bg-primary/10",
        selected && "border-destructive/40 bg-destructive/10",
      )}
    >
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-medium">{suite.featureName}</p>
          <div className="mt-1.5 flex flex-wrap gap-1">
            {(suite.module ?? "") !== "" && <Label>{suite.module}</Label>}
            <Label>{plural(suite.testCases.length, "case")}</Label>
            {suite.analyzed ? (
              <Label className="border-success/30 text-success">Analyzed</Label>
            ) : (
              <Label className="text-muted-foreground">Not analyzed</Label>
            )}
            {optimizing && (
              <Label>
                <Loader2Icon className="size-3 animate-spin" /> Optimizing...
              </Label>
            )}
            {reviewing && (
              <Label>
                <Loader2Icon className="size-3 animate-spin" /> Reviewing...
              </Label>
            )}
          </div>
          <p className="mt-1.5 text-xs text-muted-foreground">{`Updated ${formatRelativeTime(suite.createdAt)}`}</p>
        </div>
        <div
          className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-popup-open]]:opacity-100"
          onClick={(event) => event.stopPropagation()}
        >
          <DropdownMenuTrigger
            handle={handlers.menu}
            payload={suite}
            aria-label={`More actions for ${suite.featureName}`}
            render={<Button variant="ghost" size="icon-sm" />}
          >
            <MoreHorizontalIcon />
          </DropdownMenuTrigger>
        </div>
      </div>
    </li>
  );
});
