"use client";

import { CopyIcon, GripVerticalIcon, PlusIcon, RotateCcwIcon, Trash2Icon, XIcon } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { SearchInput } from "@/components/common/search-input";
import { outsideRange, useWindowRows } from "@/components/common/window-rows";
import { Button, buttonVariants } from "@/components/ui/button";
import { PRIORITIES, SEVERITIES, type TestCase, type TestSuite } from "@/lib/generation/types";
import { AUTOMATION_FEATURE_ENABLED, TEST_CASE_SORT_LABELS, type TestCaseSort } from "@/lib/suites/constants";
import { shownSelection, type Selection } from "@/lib/suites/selection";
import {
  ALL,
  applyTestCaseFilters,
  DEFAULT_TEST_CASE_FILTERS,
  isFilterActive,
  sortTestCases,
  type TestCaseFilterKey,
  type TestCaseFilters,
} from "@/lib/suites/test-case-filters";
import { cn } from "@/lib/utils";
import { CaseBadgeCells } from "./badges";
import { ExportAction } from "./export-action";
import { FilterSelect } from "./filter-select";
import { TestCaseFields } from "./test-case-fields";

export interface SuiteCaseTableState {
  filters: TestCaseFilters;
  sort: TestCaseSort;
  selection: Selection;
}

// A row as the default window draws it (the title wraps); rows are measured
// as drawn, so this only places the rows not drawn yet.
const ROW_HEIGHT = 97;
// Rows drawn past each edge of the window: each costs its first paint.
const ROW_OVERSCAN = 4;
// A row's Duplicate button, a plain element with its classes merged once.
const DUPLICATE_CLASS = cn(buttonVariants({ variant: "ghost", size: "icon-sm" }));

const AUTOMATION_LABELS: Record<string, { option: string; face: string; chip: string }> = {
  yes: { option: "Automation candidate", face: "Candidate", chip: "Automation: Candidate" },
  no: { option: "Not a candidate", face: "Not candidate", chip: "Automation: Not a candidate" },
};

// What the page that holds the table hands it besides the suite.
export interface SuiteCaseTableControls {
  state: SuiteCaseTableState;
  onStateChange: (change: (state: SuiteCaseTableState) => SuiteCaseTableState) => void;
  openCaseId: string | null;
  onRowClick: (event: MouseEvent, shownIds: string[], testCase: TestCase) => void;
  onAdd: (testCase: TestCase) => void;
  onDuplicateOne: (testCase: TestCase) => void;
  onDuplicateSelected: (ids: string[]) => void;
  onDeleteSelected: (ids: string[]) => void;
  onReorder: (draggedIndex: number, targetIndex: number) => void;
}

export function SuiteCaseTable({
  suite,
  state,
  onStateChange,
  openCaseId,
  onRowClick,
  onAdd,
  onDuplicateOne,
  onDuplicateSelected,
  onDeleteSelected,
  onReorder,
}: { suite: TestSuite } & SuiteCaseTableControls) {
  const { filters, sort, selection } = state;
  const cases = suite.testCases;
  const shown = useMemo(() => {
    const filtered = applyTestCaseFilters(cases, filters);
    return sort === "default" ? filtered : sortTestCases(filtered, sort);
  }, [cases, filters, sort]);
  const shownIds = useMemo(() => shown.map((testCase) => testCase.id), [shown]);
  const selectedIds = shownSelection(selection, shownIds);
  const active = isFilterActive(filters);
  const canReorder = sort === "default" && !active;
  const categories = useMemo(() => [...new Set(cases.map((testCase) => testCase.category))].sort(), [cases]);

  const [adding, setAdding] = useState(false);
  const addRow = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!adding) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => addRow.current?.scrollIntoView?.({ behavior: "smooth", block: "center" }));
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [adding]);

  const setFilter = (key: TestCaseFilterKey, value: string) =>
    onStateChange((current) => ({ ...current, filters: { ...current.filters, [key]: value } }));
  const clearSelection = () => onStateChange((current) => ({ ...current, selection: { anchor: current.selection.anchor, selected: new Set() } }));

  const chips: { key: TestCaseFilterKey; text: string }[] = [];
  if (filters.category !== ALL) chips.push({ key: "category", text: `Category: ${filters.category}` });
  if (filters.severity !== ALL) chips.push({ key: "severity", text: `Severity: ${filters.severity}` });
  if (filters.priority !== ALL) chips.push({ key: "priority", text: `Priority: ${filters.priority}` });
  if (AUTOMATION_FEATURE_ENABLED && filters.automation !== ALL)
    chips.push({ key: "automation", text: AUTOMATION_LABELS[filters.automation].chip });

  return (
    <section data-slot="suite-case-table" className="flex flex-col gap-3">
      {selectedIds.length > 0 ? (
        <div role="toolbar" aria-label="Selected test cases" className="flex flex-wrap items-center gap-2 rounded-md border border-border bg-muted/50 p-2">
          <Button variant="ghost" size="sm" onClick={clearSelection}>
            <XIcon /> Clear
          </Button>
          <span className="text-sm font-medium">{`${selectedIds.length} selected`}</span>
          <div className="ml-auto flex gap-2">
            <ExportAction suite={suite} testCaseIds={selectedIds} />
            <Button variant="outline" size="sm" onClick={() => onDuplicateSelected(selectedIds)}>
              <CopyIcon /> Duplicate
            </Button>
            <Button variant="destructive" size="sm" onClick={() => onDeleteSelected(selectedIds)}>
              <Trash2Icon /> Delete
            </Button>
          </div>
        </div>
      ) : (
        <>
          <div className="flex flex-wrap items-center gap-2">
            <SearchInput
              value={filters.search}
              onChange={(search) => onStateChange((current) => ({ ...current, filters: { ...current.filters, search } }))}
              placeholder="Search test cases..."
              aria-label="Search test cases"
              containerClassName="min-w-48 flex-1"
            />
            <FilterSelect
              label="Priority"
              display={filters.priority === ALL ? "Priority" : filters.priority}
              value={filters.priority}
              onChange={(value) => setFilter("priority", value)}
              options={[{ value: ALL, label: "All priorities" }, ...PRIORITIES.map((value) => ({ value, label: value }))]}
            />
            <FilterSelect
              label="Severity"
              display={filters.severity === ALL ? "Severity" : filters.severity}
              value={filters.severity}
              onChange={(value) => setFilter("severity", value)}
              options={[{ value: ALL, label: "All severities" }, ...SEVERITIES.map((value) => ({ value, label: value }))]}
            />
            <FilterSelect
              label="Category"
              display={filters.category === ALL ? "Category" : filters.category}
              value={filters.category}
              onChange={(value) => setFilter("category", value)}
              options={[{ value: ALL, label: "All categories" }, ...categories.map((value) => ({ value, label: value }))]}
            />
            {AUTOMATION_FEATURE_ENABLED && (
              <FilterSelect
                label="Automation"
                display={filters.automation === ALL ? "Automation" : AUTOMATION_LABELS[filters.automation].face}
                value={filters.automation}
                onChange={(value) => setFilter("automation", value)}
                options={[
                  { value: ALL, label: "All automation" },
                  { value: "yes", label: AUTOMATION_LABELS.yes.option },
                  { value: "no", label: AUTOMATION_LABELS.no.option },
                ]}
              />
            )}
            <FilterSelect
              label="Sort test cases"
              display={TEST_CASE_SORT_LABELS[sort]}
              value={sort}
              onChange={(value) => onStateChange((current) => ({ ...current, sort: value as TestCaseSort }))}
              options={Object.entries(TEST_CASE_SORT_LABELS).map(([value, label]) => ({ value, label }))}
            />
            {active && (
              <Button variant="ghost" size="sm" onClick={() => onStateChange((current) => ({ ...current, filters: { ...DEFAULT_TEST_CASE_FILTERS } }))}>
                <RotateCcwIcon /> Reset
              </Button>
            )}
            <Button size="sm" onClick={() => setAdding(true)}>
              <PlusIcon /> Add Test Case
            </Button>
          </div>
          {chips.length > 0 && (
            <div className="flex flex-wrap gap-2">
              {chips.map((chip) => (
                <span key={chip.key} className="inline-flex items-center gap-1 rounded-full border border-border bg-muted px-2.5 py-0.5 text-xs">
                  {chip.text}
                  <button
                    type="button"
                    aria-label={`Remove filter: ${chip.text}`}
                    className="rounded-full p-0.5 hover:bg-accent"
                    onClick={() => setFilter(chip.key, ALL)}
                  >
                    <XIcon className="size-3" />
                  </button>
                </span>
              ))}
            </div>
          )}
        </>
      )}

      <p className="text-xs text-muted-foreground">
        {`${shown.length} of ${cases.length} test cases · click to open · shift/ctrl-click to multi-select`}
        {canReorder ? " · drag to reorder (renumbers IDs)" : " · switch to default order with no filters to drag-reorder"}
      </p>

      <div className="overflow-x-auto rounded-md border border-border">
        <table className="w-full text-sm">
          <thead className="bg-muted text-left text-xs text-muted-foreground">
            <tr>
              {canReorder && <th className="w-8" aria-label="Reorder" />}
              <th className="px-2 py-2 font-medium">ID</th>
              {/* The title alone wraps: it takes what the other columns leave,
                  so the table fits a page beside the sidebar in the default window. */}
              <th className="min-w-28 px-2 py-2 font-medium">Title</th>
              <th className="px-2 py-2 font-medium">Category</th>
              <th className="px-2 py-2 font-medium">Severity</th>
              <th className="px-2 py-2 font-medium">Priority</th>
              <th className="sticky right-0 w-10 bg-muted" aria-label="Duplicate" />
            </tr>
          </thead>
          <SuiteCaseRows
            shown={shown}
            shownIds={shownIds}
            selected={selection.selected}
            openCaseId={openCaseId}
            canReorder={canReorder}
            onRowClick={onRowClick}
            onDuplicateOne={onDuplicateOne}
            onReorder={onReorder}
          />
        </table>
      </div>

      {adding && (
        <div ref={addRow} data-slot="add-test-case-row" className="rounded-md border border-border p-4">
          <TestCaseFields
            mode="add"
            existingTestCases={cases}
            defaultFeature={suite.featureName}
            defaultModule={suite.module ?? ""}
            onSubmit={(testCase) => {
              onAdd(testCase);
              setAdding(false);
            }}
            onCancel={() => setAdding(false)}
          />
        </div>
      )}
    </section>
  );
}


// The body alone re-renders as the page scrolls; rows whose case and marks
// are unchanged are not drawn again.
function SuiteCaseRows({
  shown,
  shownIds,
  selected,
  openCaseId,
  canReorder,
  onRowClick,
  onDuplicateOne,
  onReorder,
}: {
  shown: TestCase[];
  shownIds: string[];
  selected: ReadonlySet<string>;
  openCaseId: string | null;
  canReorder: boolean;
  onRowClick: (event: MouseEvent, shownIds: string[], testCase: TestCase) => void;
  onDuplicateOne: (testCase: TestCase) => void;
  onReorder: (draggedIndex: number, targetIndex: number) => void;
}) {
  const [dragIndex, setDragIndex] = useState<number | null>(null);
  const [dropIndex, setDropIndex] = useState<number | null>(null);
  const rows = useWindowRows({
    count: shown.length,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: useCallback((index: number) => `${shown[index].id}-${index}`, [shown]),
    columns: canReorder ? 7 : 6,
    keep: dragIndex,
    overscan: ROW_OVERSCAN,
  });
  // Handlers stay the same across renders so the memoised rows can skip.
  const latest = useRef({ shownIds, onRowClick, onDuplicateOne, onReorder, dragIndex, dropIndex });
  latest.current = { shownIds, onRowClick, onDuplicateOne, onReorder, dragIndex, dropIndex };
  const handlers = useMemo<RowHandlers>(
    () => ({
      click: (event, testCase) => latest.current.onRowClick(event, latest.current.shownIds, testCase),
      duplicate: (testCase) => latest.current.onDuplicateOne(testCase),
      dragStart: (index) => setDragIndex(index),
      dragOver: (index) => {
        if (latest.current.dragIndex === null) return false;
        if (latest.current.dropIndex !== index) setDropIndex(index);
        return true;
      },
      drop: (index) => {
        const from = latest.current.dragIndex;
        if (from !== null && from !== index) latest.current.onReorder(from, index);
        setDragIndex(null);
        setDropIndex(null);
      },
      dragEnd: () => {
        setDragIndex(null);
        setDropIndex(null);
      },
    }),
    [],
  );

  return (
    <tbody ref={rows.bodyRef}>
      {shown.length === 0 && (
        <tr>
          <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
            No test cases match the current filters.
          </td>
        </tr>
      )}
      {rows.before}
      {rows.indexes.map((index) => {
        const testCase = shown[index];
        return (
          <SuiteCaseRow
            key={`${testCase.id}-${index}`}
            index={index}
            testCase={testCase}
            measure={rows.virtualizer.measureElement}
            hidden={index === dragIndex && outsideRange(rows, index)}
            selected={selected.has(testCase.id)}
            open={openCaseId === testCase.id}
            dragged={dragIndex === index}
            dropTarget={dropIndex === index && dragIndex !== index}
            canReorder={canReorder}
            handlers={handlers}
          />
        );
      })}
      {rows.after}
    </tbody>
  );
}

interface RowHandlers {
  click: (event: MouseEvent, testCase: TestCase) => void;
  duplicate: (testCase: TestCase) => void;
  dragStart: (index: number) => void;
  // Whether a drag of ours is under way (the row then accepts the drop).
  dragOver: (index: number) => boolean;
  drop: (index: number) => void;
  dragEnd: () => void;
}

const SuiteCaseRow = memo(function SuiteCaseRow({
  index,
  testCase,
  measure,
  hidden,
  selected,
  open,
  dragged,
  dropTarget,
  canReorder,
  handlers,
}: {
  index: number;
  testCase: TestCase;
  measure: (element: HTMLTableRowElement | null) => void;
  hidden: boolean;
  selected: boolean;
  open: boolean;
  dragged: boolean;
  dropTarget: boolean;
  canReorder: boolean;
  handlers: RowHandlers;
}) {
  return (
    <tr
      ref={measure}
      data-index={index}
      hidden={hidden}
      data-test-case-id={testCase.id}
      data-selected={selected || undefined}
      onClick={(event) => handlers.click(event, testCase)}
      onDragOver={(event) => {
        if (handlers.dragOver(index)) event.preventDefault();
      }}
      onDrop={(event) => {
        event.preventDefault();
        handlers.drop(index);
      }}
      className={cn(
        "cursor-pointer border-t border-border hover:bg-muted/40",
        selected && "bg-primary/10 hover:bg-primary/15",
        !selected && open && "bg-muted",
        dragged && "opacity-40",
        dropTarget && "border-t-2 border-t-primary",
      )}
    >
      {canReorder && (
        <td className="px-1">
          <span
            role="button"
            tabIndex={-1}
            draggable
            aria-label={`Reorder ${testCase.title}`}
            data-slot="drag-handle"
            className="flex cursor-grab items-center justify-center text-muted-foreground"
            onClick={(event) => event.stopPropagation()}
            onDragStart={(event) => {
              event.dataTransfer?.setData("text/plain", testCase.id);
              if (event.dataTransfer) event.dataTransfer.effectAllowed = "move";
              handlers.dragStart(index);
            }}
            onDragEnd={handlers.dragEnd}
          >
            <GripVerticalIcon className="size-4" />
          </span>
        </td>
      )}
      <td className="px-2 py-2 font-mono text-xs whitespace-nowrap">{testCase.id}</td>
      {/* A path or address in a title breaks rather than widen the table. */}
      <td className="px-2 py-2 wrap-anywhere">{testCase.title}</td>
      <CaseBadgeCells testCase={testCase} />
      <td className="sticky right-0 bg-background px-1">
        <button
          type="button"
          data-slot="button"
          className={DUPLICATE_CLASS}
          aria-label={`Duplicate ${testCase.title}`}
          onClick={(event) => {
            event.stopPropagation();
            handlers.duplicate(testCase);
          }}
        >
          <CopyIcon />
        </button>
      </td>
    </tr>
  );
});
