"use client";

import { ChevronDownIcon, ChevronRightIcon, FilterIcon, MoreHorizontalIcon, PinIcon, Trash2Icon, XIcon } from "lucide-react";
import { memo, useCallback, useDeferredValue, useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { SearchInput } from "@/components/common/search-input";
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
import { groupCases, shownCases } from "@/lib/evidence/display";
import { formatDate, plural } from "@/lib/format";
import { shownSelection, type Selection } from "@/lib/suites/selection";
import type { EvidenceCase } from "@/lib/types/evidence";
import { cn } from "@/lib/utils";

export type CaseGroup = "pinned" | "all";

export interface CaseRowActions {
  // With the ids of the rows in their shown order.
  onClick: (event: MouseEvent, evidenceCase: EvidenceCase, shownIds: readonly string[]) => void;
  onTogglePin: (evidenceCase: EvidenceCase) => void;
  onRename: (evidenceCase: EvidenceCase) => void;
  onDelete: (evidenceCase: EvidenceCase) => void;
}

// A case row: two lines of text in py-1.5, with its border.
const ROW_HEIGHT = 50;
const ROW_GAP = 4;
const ROW_OVERSCAN = 6;

// The search lives here, not in the workspace: a keystroke redraws the list,
// never the open case.
// What a row calls: the list adds the shown ids to a click.
type RowActions = Omit<CaseRowActions, "onClick"> & { onClick: (event: MouseEvent, evidenceCase: EvidenceCase) => void };

// Drawn again only when what it shows changes, not when the open case does.
export const CaseList = memo(function CaseList({
  cases,
  pinnedOnly,
  onPinnedOnlyChange,
  folded,
  onToggleGroup,
  fileCounts,
  selection,
  openCaseId,
  onClearSelection,
  onDeleteSelected,
  actions,
  recycleBinCount,
  onOpenRecycleBin,
}: {
  cases: readonly EvidenceCase[];
  pinnedOnly: boolean;
  onPinnedOnlyChange: (on: boolean) => void;
  folded: ReadonlySet<CaseGroup>;
  onToggleGroup: (group: CaseGroup) => void;
  fileCounts: ReadonlyMap<string, number>;
  selection: Selection;
  openCaseId: string | null;
  onClearSelection: () => void;
  // The selected cases among those shown.
  onDeleteSelected: (ids: string[]) => void;
  actions: CaseRowActions;
  recycleBinCount: number;
  onOpenRecycleBin: () => void;
}) {
  const [search, setSearch] = useState("");
  // The field shows each keystroke at once; the rows follow when they can.
  const query = useDeferredValue(search);
  const groups = useMemo(() => groupCases(shownCases(cases, query, pinnedOnly)), [cases, query, pinnedOnly]);
  const shownIds = useMemo(() => [...groups.pinned, ...groups.unpinned].map((c) => c.id), [groups]);
  const selectedIds = shownSelection(selection, shownIds);
  // The same for every render, so rows the search keeps are not redrawn.
  const latestShown = useRef(shownIds);
  latestShown.current = shownIds;
  const rowActions = useMemo<RowActions>(
    () => ({ ...actions, onClick: (event, evidenceCase) => actions.onClick(event, evidenceCase, latestShown.current) }),
    [actions],
  );
  // The rows share one menu, each handing it its case.
  const menu = useDropdownMenuHandle<EvidenceCase>();
  const rows = (label: string, cases: EvidenceCase[], className?: string) => (
    <CaseRows
      label={label}
      cases={cases}
      className={className}
      fileCounts={fileCounts}
      selected={selection.selected}
      openCaseId={openCaseId}
      actions={rowActions}
      menu={menu}
    />
  );
  const empty = groups.pinned.length === 0 && groups.unpinned.length === 0;
  const selectedCount = selectedIds.length;

  return (
    <div data-slot="evidence-case-list" data-search={query} className="flex min-h-0 flex-col gap-2">
      <div className="flex items-center gap-2">
        <SearchInput
          value={search}
          onChange={setSearch}
          placeholder="Search cases..."
          aria-label="Search cases"
          containerClassName="min-w-0 flex-1"
        />
        <Button
          variant={pinnedOnly ? "secondary" : "ghost"}
          size="icon"
          aria-label="Filter: pinned only"
          aria-pressed={pinnedOnly}
          title="Filter: pinned only"
          onClick={() => onPinnedOnlyChange(!pinnedOnly)}
          className={cn(pinnedOnly && "text-tint-amber")}
        >
          <FilterIcon className={cn(pinnedOnly && "fill-current")} />
        </Button>
      </div>

      {selectedCount > 0 && (
        <div role="toolbar" aria-label="Selected cases" className="flex items-center gap-2 rounded-md border border-border bg-muted/50 p-1.5">
          <Button variant="ghost" size="sm" onClick={onClearSelection}>
            <XIcon /> Clear
          </Button>
          <span className="text-sm font-medium">{`${selectedCount} selected`}</span>
          <Button variant="destructive" size="sm" className="ml-auto" onClick={() => onDeleteSelected(selectedIds)}>
            <Trash2Icon /> Delete
          </Button>
        </div>
      )}

      <div data-scroll-box className="min-h-0 flex-1 overflow-y-auto">
        {empty ? (
          <p className="py-6 text-center text-sm text-muted-foreground">No cases yet.</p>
        ) : groups.grouped ? (
          <div className="flex flex-col gap-2">
            {groups.pinned.length > 0 && (
              <CaseGroupSection label="Pinned" folded={folded.has("pinned")} onToggle={() => onToggleGroup("pinned")}>
                {rows("Pinned", groups.pinned, "mt-1")}
              </CaseGroupSection>
            )}
            {groups.unpinned.length > 0 && (
              <CaseGroupSection label="All Cases" folded={folded.has("all")} onToggle={() => onToggleGroup("all")}>
                {rows("All Cases", groups.unpinned, "mt-1")}
              </CaseGroupSection>
            )}
          </div>
        ) : (
          rows("Cases", groups.unpinned)
        )}
      </div>

      <SharedDropdownMenu handle={menu}>
        {(evidenceCase) => (
          <DropdownMenuContent align="end">
            <DropdownMenuItem onClick={() => actions.onRename(evidenceCase)}>Rename</DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" onClick={() => actions.onDelete(evidenceCase)}>
              Delete
            </DropdownMenuItem>
          </DropdownMenuContent>
        )}
      </SharedDropdownMenu>

      <Button variant="ghost" size="sm" className="self-start" onClick={onOpenRecycleBin}>
        <Trash2Icon /> Recycle Bin
        {recycleBinCount > 0 && (
          <>
            {" "}
            <span className="text-muted-foreground tabular-nums">{`(${recycleBinCount})`}</span>
          </>
        )}
      </Button>
    </div>
  );
});

function CaseGroupSection({ label, folded, onToggle, children }: { label: string; folded: boolean; onToggle: () => void; children: ReactNode }) {
  const Chevron = folded ? ChevronRightIcon : ChevronDownIcon;
  return (
    <section aria-label={label}>
      <button
        type="button"
        aria-expanded={!folded}
        onClick={onToggle}
        className="flex w-full items-center gap-1 rounded px-1 py-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase hover:text-foreground"
      >
        <Chevron aria-hidden className="size-3.5" />
        {label}
      </button>
      {!folded && children}
    </section>
  );
}

// Hundreds of rows, each with its buttons, take the page thread for long on
// a keystroke of the search; only those near the list's window are drawn.
function CaseRows({
  label,
  cases,
  className,
  fileCounts,
  selected,
  openCaseId,
  actions,
  menu,
}: {
  label: string;
  cases: EvidenceCase[];
  className?: string;
  fileCounts: ReadonlyMap<string, number>;
  selected: ReadonlySet<string>;
  openCaseId: string | null;
  actions: RowActions;
  menu: DropdownMenuHandle<EvidenceCase>;
}) {
  const rows = useWindowRows<HTMLUListElement>({
    count: cases.length,
    estimateSize: () => ROW_HEIGHT,
    getItemKey: useCallback((index: number) => cases[index].id, [cases]),
    spacer: "li",
    gap: ROW_GAP,
    urgent: false,
    overscan: ROW_OVERSCAN,
    far: "skip",
  });
  return (
    <ul ref={rows.bodyRef} aria-label={label} className={cn("flex flex-col gap-1", className)}>
      {rows.before}
      {rows.indexes.map((index) => {
        const evidenceCase = cases[index];
        return (
          <CaseRow
            key={evidenceCase.id}
            evidenceCase={evidenceCase}
            index={index}
            measure={rows.virtualizer.measureElement}
            fileCount={fileCounts.get(evidenceCase.id) ?? 0}
            selected={selected.has(evidenceCase.id)}
            open={evidenceCase.id === openCaseId}
            actions={actions}
            menu={menu}
          />
        );
      })}
      {rows.after}
    </ul>
  );
}

// Redrawn only when what it shows changes, not on each keystroke of a search.
const CaseRow = memo(function CaseRow({
  evidenceCase,
  index,
  measure,
  fileCount,
  selected,
  open,
  actions,
  menu,
}: {
  evidenceCase: EvidenceCase;
  index: number;
  measure: (element: HTMLElement | null) => void;
  fileCount: number;
  selected: boolean;
  open: boolean;
  actions: RowActions;
  menu: DropdownMenuHandle<EvidenceCase>;
}) {
  const pinLabel = evidenceCase.pinned ? "Unpin" : "Pin to top";
  return (
    <li
      ref={measure}
      data-index={index}
      data-case-id={evidenceCase.id}
      tabIndex={0}
      data-selected={selected || undefined}
      aria-current={open ? "true" : undefined}
      onMouseDown={(event) => {
        // A shift-click selects rows, not text.
        if (event.shiftKey) event.preventDefault();
      }}
      onClick={(event) => actions.onClick(event, evidenceCase)}
      onKeyDown={(event) => {
        if (event.key === "Enter" && event.target === event.currentTarget) actions.onClick(event as unknown as MouseEvent, evidenceCase);
      }}
      className={cn(
        "group flex cursor-pointer items-center gap-1 rounded-md border border-transparent px-2 py-1.5 outline-none hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring",
        open && "border-tint-blue/40 bg-tint-blue/10",
        selected && "border-destructive/40 bg-destructive/10",
      )}
    >
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium" title={evidenceCase.name}>
          {evidenceCase.name}
        </p>
        <p className="truncate text-xs text-muted-foreground">{`${plural(fileCount, "file")} · Updated ${formatDate(evidenceCase.updatedAt)}`}</p>
      </div>
      <div className="flex shrink-0 items-center" onClick={(event) => event.stopPropagation()}>
        <Button
          variant="ghost"
          size="icon-sm"
          title={pinLabel}
          aria-label={pinLabel}
          aria-pressed={evidenceCase.pinned}
          onClick={() => actions.onTogglePin(evidenceCase)}
          className={cn(
            evidenceCase.pinned
              ? "text-tint-amber hover:text-warning"
              : "opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 focus-visible:opacity-100",
          )}
        >
          <PinIcon className={cn(evidenceCase.pinned && "fill-current")} />
        </Button>
        <div className="opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100 has-[[data-popup-open]]:opacity-100">
          <DropdownMenuTrigger
            handle={menu}
            payload={evidenceCase}
            aria-label={`Actions for ${evidenceCase.name}`}
            render={<Button variant="ghost" size="icon-sm" />}
          >
            <MoreHorizontalIcon />
          </DropdownMenuTrigger>
        </div>
      </div>
    </li>
  );
});
