"use client";

import { ArrowDownIcon, ArrowUpDownIcon, ArrowUpIcon, ChevronRightIcon, MoreHorizontalIcon, PlusIcon, XIcon } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { SearchInput } from "@/components/common/search-input";
import { useWindowRows } from "@/components/common/window-rows";
import { CaseBadgeCells } from "@/components/suites/badges";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { FormDialog } from "@/components/common/form-dialog";
import { FilterSelect } from "@/components/suites/filter-select";
import { TestCaseFields } from "@/components/suites/test-case-fields";
import { Button, buttonVariants } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  SharedDropdownMenu,
  useDropdownMenuHandle,
  type DropdownMenuHandle,
} from "@/components/ui/menu";
import { PRIORITIES, SEVERITIES, type TestCase } from "@/lib/generation/types";
import { addTestCase, commitCaseEdit, deleteTestCase, duplicateTestCase, saveTestCase, type CaseEdit } from "@/lib/suites/case-edits";
import {
  ALL,
  DEFAULT_TEST_CASE_FILTERS,
  applyTestCaseFilters,
  isFilterActive,
  type TestCaseFilters,
} from "@/lib/suites/test-case-filters";
import { cn } from "@/lib/utils";
import { FLASH_CLASSES, afterTwoFrames, useFlash, useFlashFade } from "./flash";
import { Highlight } from "./highlight";
import { deleteConfirmationText, nextSort, sortTestCaseRows, type SortColumn, type TableSort } from "./test-plan-figures";

export interface FocusRequest {
  id: string;
  nonce: number;
}

type EditRequest = { mode: "edit"; testCase: TestCase } | { mode: "add"; insertAfterId?: string };

const COLUMN_COUNT = 7;
// A collapsed row as the default window draws it (the title wraps); rows and
// open details are measured as drawn, so this only places those not drawn yet.
const ROW_HEIGHT = 97;
const DETAILS_HEIGHT = 320;
// Rows drawn past each edge of the window: each costs its first paint.
const ROW_OVERSCAN = 4;
// The row's actions button, its classes merged once and not per drawn row.
const ROW_ACTIONS_CLASS = cn(buttonVariants({ variant: "ghost", size: "icon-sm" }));
const ROW_CLASS = "cursor-pointer border-t border-border hover:bg-muted/40";
const FLASHED_ROW_CLASS = cn(ROW_CLASS, FLASH_CLASSES);

// A case and, while it is open, its details: each its own table row.
type Line = { testCase: TestCase; details: boolean };
const rowElementId = (id: string) => `test-case-row-${id}`;

export function TestPlanCaseTable({
  testCases,
  featureName,
  module,
  filters,
  onFiltersChange,
  onTestCasesChange,
  focusRequest,
}: {
  testCases: TestCase[];
  featureName: string;
  module: string;
  filters: TestCaseFilters;
  onFiltersChange: (filters: TestCaseFilters) => void;
  onTestCasesChange: (testCases: TestCase[]) => void;
  focusRequest: FocusRequest | null;
}) {
  const [sort, setSort] = useState<TableSort>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [editRequest, setEditRequest] = useState<EditRequest | null>(null);
  const [pendingDelete, setPendingDelete] = useState<TestCase | null>(null);
  const [adding, setAdding] = useState(false);
  const [pendingScroll, setPendingScroll] = useState<string | null>(null);
  const { flashedId, flash } = useFlash();
  const addRowRef = useRef<HTMLTableRowElement>(null);

  const rows = useMemo(() => sortTestCaseRows(applyTestCaseFilters(testCases, filters), sort), [testCases, filters, sort]);
  const categories = useMemo(() => [...new Set(testCases.map((testCase) => testCase.category))].sort(), [testCases]);
  const lines = useMemo(() => {
    const out: Line[] = [];
    for (const testCase of rows) {
      out.push({ testCase, details: false });
      if (expanded.has(testCase.id)) out.push({ testCase, details: true });
    }
    return out;
  }, [rows, expanded]);

  // A traceability badge asks for a row: show it even if the filters hid it.
  const handledNonce = useRef<number | null>(null);
  useEffect(() => {
    if (!focusRequest || handledNonce.current === focusRequest.nonce) return;
    handledNonce.current = focusRequest.nonce;
    const { id } = focusRequest;
    if (!testCases.some((testCase) => testCase.id === id)) return;
    if (!applyTestCaseFilters(testCases, filters).some((testCase) => testCase.id === id)) onFiltersChange({ ...DEFAULT_TEST_CASE_FILTERS });
    setExpanded((current) => new Set(current).add(id));
    // Only rows near the window are drawn: bring the row there first.
    setPendingScroll(id);
    afterTwoFrames(() => flash(id));
  }, [focusRequest, testCases, filters, onFiltersChange, flash]);

  // The same handlers across renders, so unchanged rows are not drawn again.
  const latest = useRef({ testCases, onTestCasesChange });
  latest.current = { testCases, onTestCasesChange };
  // The rows share one actions menu, each handing it its case.
  const menu = useDropdownMenuHandle<TestCase>();
  const handlers = useMemo<CaseRowHandlers>(
    () => ({
      menu,
      toggle: (id) =>
        setExpanded((current) => {
          const next = new Set(current);
          if (!next.delete(id)) next.add(id);
          return next;
        }),
      edit: (testCase) => setEditRequest({ mode: "edit", testCase }),
      duplicate: (testCase) =>
        commitCaseEdit(duplicateTestCase(latest.current.testCases, testCase, "after-original"), latest.current.onTestCasesChange),
      insertBelow: (testCase) => setEditRequest({ mode: "add", insertAfterId: testCase.id }),
      remove: (testCase) => setPendingDelete(testCase),
    }),
    [menu],
  );

  function openAddRow() {
    setAdding(true);
    afterTwoFrames(() => addRowRef.current?.scrollIntoView({ behavior: "smooth", block: "center" }));
  }

  const commit = (edit: CaseEdit | null) => commitCaseEdit(edit, onTestCasesChange);

  function confirmDelete() {
    if (!pendingDelete) return;
    commit(deleteTestCase(testCases, pendingDelete));
    setPendingDelete(null);
  }

  const set = (patch: Partial<TestCaseFilters>) => onFiltersChange({ ...filters, ...patch });
  const chips = (
    [
      ["category", "Category"],
      ["severity", "Severity"],
      ["priority", "Priority"],
    ] as const
  ).filter(([key]) => filters[key] !== ALL);

  return (
    <div className="grid gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <SearchInput
          value={filters.search}
          onChange={(search) => set({ search })}
          placeholder="Search by ID, title, category, or keyword..."
          aria-label="Search test cases"
          containerClassName="min-w-56 flex-1"
        />
        <FilterSelect
          label="Category"
          display={filters.category === ALL ? "All Categories" : filters.category}
          value={filters.category}
          options={[{ value: ALL, label: "All categories" }, ...categories.map((value) => ({ value, label: value }))]}
          onChange={(category) => set({ category })}
        />
        <FilterSelect
          label="Severity"
          display={filters.severity === ALL ? "All Severities" : filters.severity}
          value={filters.severity}
          options={[{ value: ALL, label: "All severities" }, ...SEVERITIES.map((value) => ({ value, label: value }))]}
          onChange={(severity) => set({ severity })}
        />
        <FilterSelect
          label="Priority"
          display={filters.priority === ALL ? "All Priorities" : filters.priority}
          value={filters.priority}
          options={[{ value: ALL, label: "All priorities" }, ...PRIORITIES.map((value) => ({ value, label: value }))]}
          onChange={(priority) => set({ priority })}
        />
        {isFilterActive(filters) && (
          <Button variant="ghost" onClick={() => onFiltersChange({ ...filters, search: "", category: ALL, severity: ALL, priority: ALL })}>
            Reset Filters
          </Button>
        )}
        <Button onClick={openAddRow}>
          <PlusIcon />
          Add Test Case
        </Button>
      </div>
      <div className="flex flex-wrap items-center gap-2 text-sm">
        {chips.map(([key, label]) => {
          const text = `${label}: ${filters[key]}`;
          return (
            <span key={key} className="inline-flex items-center gap-1 rounded-full border border-border bg-muted px-2.5 py-0.5 text-xs">
              {text}
              <button type="button" aria-label={`Remove filter: ${text}`} onClick={() => set({ [key]: ALL })} className="rounded-full hover:text-foreground">
                <XIcon className="size-3" />
              </button>
            </span>
          );
        })}
        <span className="ml-auto text-muted-foreground">{`${rows.length} of ${testCases.length} test cases`}</span>
      </div>

      {/* In a narrow page the cells draw closer and the title wraps sooner, so
          the columns testers filter by stay in sight beside the title. A
          control scrolled into view stops clear of the sticky Actions column. */}
      <div className="@container/plan scroll-pr-20 overflow-x-auto rounded-md border border-border">
        <table className="w-full text-sm @max-2xl/plan:[&_td]:px-2 @max-2xl/plan:[&_th]:px-2">
          <thead className="bg-muted text-left text-xs text-muted-foreground">
            <tr>
              <th className="w-8 px-2 py-2">
                <span className="sr-only">Details</span>
              </th>
              <SortHeading label="ID" column="id" sort={sort} onSort={setSort} className="@max-2xl/plan:hidden" />
              <th className="min-w-28 px-3 py-2 font-medium @2xl/plan:min-w-56">Title</th>
              <SortHeading label="Category" column="category" sort={sort} onSort={setSort} />
              <SortHeading label="Severity" column="severity" sort={sort} onSort={setSort} />
              <SortHeading label="Priority" column="priority" sort={sort} onSort={setSort} />
              <th className="sticky right-0 w-12 bg-muted px-3 py-2 font-medium">Actions</th>
            </tr>
          </thead>
          <TestPlanRows
            lines={lines}
            query={filters.search}
            expanded={expanded}
            flashedId={flashedId}
            scrollTarget={pendingScroll}
            onScrolled={() => setPendingScroll(null)}
            handlers={handlers}
          >
            {adding && (
              <tr ref={addRowRef}>
                <td colSpan={COLUMN_COUNT} className="border-t border-border bg-muted/30 p-4">
                  <TestCaseFields
                    mode="add"
                    existingTestCases={testCases}
                    defaultFeature={featureName}
                    defaultModule={module}
                    onSubmit={(testCase) => {
                      commit(addTestCase(testCases, testCase));
                      setAdding(false);
                    }}
                    onCancel={() => setAdding(false)}
                  />
                </td>
              </tr>
            )}
          </TestPlanRows>
        </table>
      </div>
      <SharedDropdownMenu handle={menu}>
        {(testCase) => (
          <DropdownMenuContent align="end">
            <DropdownMenuItem onClick={() => handlers.edit(testCase)}>Edit</DropdownMenuItem>
            <DropdownMenuItem onClick={() => handlers.duplicate(testCase)}>Duplicate</DropdownMenuItem>
            <DropdownMenuItem onClick={() => handlers.insertBelow(testCase)}>Insert row below</DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" onClick={() => handlers.remove(testCase)}>
              Delete
            </DropdownMenuItem>
          </DropdownMenuContent>
        )}
      </SharedDropdownMenu>

      <FormDialog open={editRequest !== null} onClose={() => setEditRequest(null)}>
        <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
          {editRequest && (
            <>
              <DialogHeader>
                <DialogTitle>{editRequest.mode === "edit" ? "Edit Test Case" : "Add Test Case"}</DialogTitle>
                <DialogDescription>
                  {editRequest.mode === "edit" ? "Update the fields for this test case." : "Manually add a test case to this suite."}
                </DialogDescription>
              </DialogHeader>
              <TestCaseFields
                mode={editRequest.mode}
                initialValue={editRequest.mode === "edit" ? editRequest.testCase : undefined}
                existingTestCases={testCases}
                defaultFeature={featureName}
                defaultModule={module}
                onSubmit={(testCase) => {
                  commit(
                    editRequest.mode === "edit"
                      ? saveTestCase(testCases, editRequest.testCase, testCase)
                      : addTestCase(testCases, testCase, editRequest.insertAfterId),
                  );
                  setEditRequest(null);
                }}
                onCancel={() => setEditRequest(null)}
              />
            </>
          )}
        </DialogContent>
      </FormDialog>

      <ConfirmDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => !open && setPendingDelete(null)}
        title="Delete test case?"
        description={pendingDelete ? deleteConfirmationText(pendingDelete) : ""}
        confirmLabel="Delete"
        onConfirm={confirmDelete}
      />
    </div>
  );
}

function SortHeading({
  label,
  column,
  sort,
  onSort,
  className,
}: {
  label: string;
  column: SortColumn;
  sort: TableSort;
  onSort: (sort: TableSort) => void;
  className?: string;
}) {
  const direction = sort?.column === column ? sort.direction : null;
  const Icon = direction === "asc" ? ArrowUpIcon : direction === "desc" ? ArrowDownIcon : ArrowUpDownIcon;
  return (
    <th className={cn("px-3 py-2 font-medium", className)} aria-sort={direction === "asc" ? "ascending" : direction === "desc" ? "descending" : "none"}>
      <button type="button" onClick={() => onSort(nextSort(sort, column))} className="inline-flex items-center gap-1 hover:text-foreground">
        {label}
        <Icon className={cn("size-3", !direction && "opacity-50")} aria-hidden="true" />
      </button>
    </th>
  );
}

type Measure = (element: HTMLTableRowElement | null) => void;

interface CaseRowHandlers {
  menu: DropdownMenuHandle<TestCase>;
  toggle: (id: string) => void;
  edit: (testCase: TestCase) => void;
  duplicate: (testCase: TestCase) => void;
  insertBelow: (testCase: TestCase) => void;
  remove: (testCase: TestCase) => void;
}

// The body alone re-renders as the window scrolls.
function TestPlanRows({
  lines,
  query,
  expanded,
  flashedId,
  scrollTarget,
  onScrolled,
  handlers,
  children,
}: {
  lines: Line[];
  query: string;
  expanded: ReadonlySet<string>;
  flashedId: string | null;
  scrollTarget: string | null;
  onScrolled: () => void;
  handlers: CaseRowHandlers;
  children: ReactNode;
}) {
  const drawn = useWindowRows({
    count: lines.length,
    estimateSize: (index) => (lines[index].details ? DETAILS_HEIGHT : ROW_HEIGHT),
    getItemKey: useCallback((index: number) => `${lines[index].testCase.id}${lines[index].details ? ":details" : ""}`, [lines]),
    columns: COLUMN_COUNT,
    overscan: ROW_OVERSCAN,
  });
  const { virtualizer } = drawn;

  // Only rows near the window are drawn: bring the row there first.
  useEffect(() => {
    if (scrollTarget === null) return;
    const index = lines.findIndex((line) => !line.details && line.testCase.id === scrollTarget);
    if (index < 0) return;
    onScrolled();
    virtualizer.scrollToIndex(index, { align: "center" });
    afterTwoFrames(() => document.getElementById(rowElementId(scrollTarget))?.scrollIntoView({ behavior: "smooth", block: "center" }));
  }, [scrollTarget, lines, virtualizer, onScrolled]);

  return (
    <tbody ref={drawn.bodyRef}>
      {lines.length === 0 && (
        <tr>
          <td colSpan={COLUMN_COUNT} className="px-3 py-8 text-center text-muted-foreground">
            No test cases match the current filters.
          </td>
        </tr>
      )}
      {drawn.before}
      {drawn.indexes.map((index) => {
        const { testCase, details } = lines[index];
        if (details) return <CaseDetails key={`${testCase.id}:details`} index={index} measure={virtualizer.measureElement} testCase={testCase} />;
        return (
          <CaseRow
            key={testCase.id}
            index={index}
            measure={virtualizer.measureElement}
            testCase={testCase}
            query={query}
            expanded={expanded.has(testCase.id)}
            flashed={flashedId === testCase.id}
            handlers={handlers}
          />
        );
      })}
      {drawn.after}
      {children}
    </tbody>
  );
}

const CaseRow = memo(function CaseRow({
  index,
  measure,
  testCase,
  query,
  expanded,
  flashed,
  handlers,
}: {
  index: number;
  measure: Measure;
  testCase: TestCase;
  query: string;
  expanded: boolean;
  flashed: boolean;
  handlers: CaseRowHandlers;
}) {
  const ref = useFlashFade<HTMLTableRowElement>(flashed);
  return (
    <tr
      ref={(element) => {
        ref.current = element;
        measure(element);
      }}
      data-index={index}
      id={rowElementId(testCase.id)}
      aria-expanded={expanded}
      onClick={() => handlers.toggle(testCase.id)}
      className={flashed ? FLASHED_ROW_CLASS : ROW_CLASS}
    >
      <td className="px-2 py-2 text-muted-foreground">
        <ChevronRightIcon className={expanded ? "size-4 transition-transform rotate-90" : "size-4 transition-transform"} aria-hidden="true" />
      </td>
      {/* In a narrow page the id moves above the title, leaving its column's room to the title. */}
      <td className="px-3 py-2 font-mono text-xs whitespace-nowrap @max-2xl/plan:hidden">
        <Highlight text={testCase.id} query={query} />
      </td>
      <td className="px-3 py-2">
        <span className="hidden font-mono text-xs whitespace-nowrap text-muted-foreground @max-2xl/plan:block">
          <Highlight text={testCase.id} query={query} />
        </span>
        <Highlight text={testCase.title} query={query} />
      </td>
      <CaseBadgeCells testCase={testCase} />
      <td className="sticky right-0 bg-card px-3 py-2" onClick={(event) => event.stopPropagation()}>
        <DropdownMenuTrigger handle={handlers.menu} payload={testCase} data-slot="button" className={ROW_ACTIONS_CLASS} aria-label="Row actions">
          <MoreHorizontalIcon />
        </DropdownMenuTrigger>
      </td>
    </tr>
  );
});

const CaseDetails = memo(function CaseDetails({ index, measure, testCase }: { index: number; measure: Measure; testCase: TestCase }) {
  const fields = [
    ["Objective", testCase.objective],
    ["Preconditions", testCase.preconditions],
    ["Test Data", testCase.testData],
    ["Requirement ID", testCase.requirementReference],
  ] as const;
  return (
    <tr ref={measure} data-index={index} className="bg-muted/20">
      <td colSpan={COLUMN_COUNT} className="px-10 py-4">
        <div className="grid gap-4 md:grid-cols-2">
          {fields.map(([label, value]) => (
            <div key={label}>
              <p className="mb-1 text-xs font-medium text-muted-foreground uppercase">{label}</p>
              <p className="whitespace-pre-wrap">{value.trim() === "" ? "—" : value}</p>
            </div>
          ))}
          <div className="md:col-span-2">
            <p className="mb-1 text-xs font-medium text-muted-foreground uppercase">Test Steps</p>
            <ol className="list-decimal space-y-0.5 pl-5">
              {testCase.steps.map((step, index) => (
                <li key={index}>{step}</li>
              ))}
            </ol>
          </div>
          <div className="md:col-span-2">
            <p className="mb-1 text-xs font-medium text-muted-foreground uppercase">Expected Result</p>
            <div className="rounded-md border border-border bg-background p-3 whitespace-pre-wrap">{testCase.expectedResults}</div>
          </div>
          {testCase.notes.trim() !== "" && (
            <div className="md:col-span-2">
              <p className="mb-1 text-xs font-medium text-muted-foreground uppercase">Notes</p>
              <p className="whitespace-pre-wrap">{testCase.notes}</p>
            </div>
          )}
        </div>
      </td>
    </tr>
  );
});
