"use client";

import { ArchiveIcon, ArchiveRestoreIcon, CopyIcon, DownloadIcon, MoreHorizontalIcon, PlayIcon, Trash2Icon } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { LoadFailure } from "@/components/common/load-failure";
import { SearchInput } from "@/components/common/search-input";
import { Button } from "@/components/ui/button";
import { NativeSelect } from "@/components/ui/native-select";
import {
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
  SharedDropdownMenu,
  useDropdownMenuHandle,
  type DropdownMenuHandle,
} from "@/components/ui/menu";
import {
  ALL_SUITES,
  HISTORY_STATUS_FILTERS,
  activeHistoryRuns,
  deleteFigures,
  deletedHistoryRuns,
  historyRow,
  historyRunNumbers,
  selectableRunIds,
  type HistoryStatusFilter,
} from "@/lib/executions/history";
import { fileFailureReason } from "@/lib/host/file-failure";
import { exportRunResultsCsv } from "@/lib/executions/results-csv";
import { deleteRunForever, duplicateExecutionRun, moveRunToDeleted, restoreDeletedRun } from "@/lib/executions/run-operations";
import { canDeleteRun, suiteLookup, suiteNameOf, type LiveSuiteLookup } from "@/lib/executions/runs";
import { errorMessage } from "@/lib/error-message";
import { formatDate, plural } from "@/lib/format";
import { useEvidence } from "@/lib/stores/use-evidence";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import { toast } from "@/lib/toast";
import type { ExecutionRun } from "@/lib/types/execution";
import { cn } from "@/lib/utils";
import { DeleteRunDialog } from "./execution-history-dialogs";
import { DeleteRunMenuItem } from "./run-cards";
import { StatusBadge, type StatusTone } from "./status-badge";
import { useExecutionSuites } from "./use-execution-suites";
import { ViewHeader } from "./view-header";
import type { ExecutionHistoryProps } from "./view-props";

const STATUS_TONES: Readonly<Record<string, StatusTone>> = { Running: "running", Failed: "failed", Completed: "completed" };

// Every run of every suite: search, filters, bulk deletion and the Deleted list.
export function ExecutionHistory({ onBack, onOpenRun }: ExecutionHistoryProps) {
  const { executionRuns, loaded: runsLoaded, softDeleteExecutionRun, setExecutionRunArchived } = useExecutionRuns();
  // The search reads each suite's requirement id and the export every case
  // field, so this view reads every suite whole, once it is shown.
  const { suites, loaded: suitesLoaded, status: suitesStatus, error: suitesError, retry: retrySuites } = useExecutionSuites();
  const { evidenceItems } = useEvidence();
  const [mode, setMode] = useState<"active" | "deleted">("active");
  const [search, setSearch] = useState("");
  const [status, setStatus] = useState<HistoryStatusFilter>("all");
  const [chosenSuiteId, setChosenSuiteId] = useState(ALL_SUITES);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  // Each dialog keeps its run while it closes.
  const [deleting, setDeleting] = useState<ExecutionRun | null>(null);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [forever, setForever] = useState<ExecutionRun | null>(null);
  const [foreverOpen, setForeverOpen] = useState(false);
  const [bulkOpen, setBulkOpen] = useState(false);

  const liveSuite = useMemo(() => suiteLookup(suites), [suites]);
  // A chosen suite that has gone since filters nothing, as the select then shows.
  const suiteId = liveSuite(chosenSuiteId) ? chosenSuiteId : ALL_SUITES;
  const deleted = useMemo(() => deletedHistoryRuns(executionRuns), [executionRuns]);
  const shown = useMemo(
    () => activeHistoryRuns(executionRuns, liveSuite, { status, suiteId, search }),
    [executionRuns, liveSuite, status, suiteId, search],
  );
  const numbers = useMemo(() => historyRunNumbers(executionRuns), [executionRuns]);
  const selectable = useMemo(() => selectableRunIds(shown, liveSuite), [shown, liveSuite]);
  const acted = useMemo(() => shown.filter((run) => selected.has(run.id) && canDeleteRun(run, liveSuite)), [shown, selected, liveSuite]);

  if (!runsLoaded || !suitesLoaded) {
    return (
      <div data-slot="execution-history" className="flex flex-col gap-6">
        <ViewHeader onBack={onBack} crumb="History" title="History" subtitle="Complete searchable execution history." />
        {suitesStatus === "failed" ? (
          <LoadFailure what="your test suites" error={suitesError} onRetry={retrySuites} />
        ) : (
          <div data-slot="history-loading" aria-label="Loading history" className="h-48 animate-pulse rounded-lg bg-muted" />
        )}
      </div>
    );
  }

  const toggle = (id: string) =>
    setSelected((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const allSelected = selectable.length > 0 && selectable.every((id) => selected.has(id));
  const someSelected = selectable.some((id) => selected.has(id));
  const toggleAll = () => setSelected(allSelected ? new Set() : new Set(selectable));

  const exportResults = (run: ExecutionRun) => {
    const suite = liveSuite(run.suiteId);
    if (!suite) return;
    exportRunResultsCsv(run, suite).catch((error: unknown) => toast.error(`Couldn't export the results: ${fileFailureReason(error)}`));
  };
  const askDelete = (run: ExecutionRun) => {
    setDeleting(run);
    setDeleteOpen(true);
  };
  const confirmDelete = () => {
    if (!deleting) return;
    const run = deleting;
    setSelected((current) => (current.has(run.id) ? new Set([...current].filter((id) => id !== run.id)) : current));
    void moveRunToDeleted(run);
  };
  const confirmBulk = async () => {
    const targets = acted;
    setSelected(new Set());
    const stored = await Promise.all(targets.map((run) => softDeleteExecutionRun(run.id)));
    const moved = stored.filter(Boolean).length;
    if (moved > 0) toast.success(`Moved ${plural(moved, "run")} to Deleted.`);
  };

  return (
    <div data-slot="execution-history" className="flex min-w-0 flex-col gap-4">
      <ViewHeader onBack={onBack} crumb="History" title="History" subtitle="Complete searchable execution history." />
      {mode === "active" ? (
        <div className="flex flex-wrap items-center gap-2">
          <SearchInput
            value={search}
            onChange={setSearch}
            placeholder="Search suite, execution, or requirement..."
            aria-label="Search runs"
            containerClassName="min-w-48 flex-1"
          />
          <NativeSelect aria-label="Suite" value={suiteId} onChange={(event) => setChosenSuiteId(event.currentTarget.value)} className="max-w-48">
              <option value={ALL_SUITES}>All Suites</option>
              {suites.map((suite) => (
                <option key={suite.id} value={suite.id}>
                  {suite.featureName}
                </option>
              ))}
          </NativeSelect>
          <Button variant="outline" onClick={() => setMode("deleted")}>
            <Trash2Icon /> Deleted{deleted.length > 0 && ` (${deleted.length})`}
          </Button>
        </div>
      ) : (
        <div>
          <Button variant="outline" onClick={() => setMode("active")}>
            ← Back to History
          </Button>
        </div>
      )}

      {mode === "deleted" ? (
        <DeletedList
          runs={deleted}
          liveSuite={liveSuite}
          onForever={(run) => {
            setForever(run);
            setForeverOpen(true);
          }}
        />
      ) : (
        <>
          {selected.size > 0 ? (
            <div data-slot="selection-bar" className="flex flex-wrap items-center gap-3 rounded-lg border border-border bg-muted/40 px-3 py-2">
              <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())}>
                Clear
              </Button>
              <span className="text-sm font-medium">{selected.size} selected</span>
              <Button size="sm" variant="destructive" className="ml-auto" onClick={() => setBulkOpen(true)}>
                <Trash2Icon /> Delete
              </Button>
            </div>
          ) : (
            <div role="group" aria-label="Status" className="flex flex-wrap gap-1.5">
              {HISTORY_STATUS_FILTERS.map((filter) => (
                <button
                  key={filter.value}
                  type="button"
                  aria-pressed={status === filter.value}
                  onClick={() => setStatus(filter.value)}
                  className={cn(
                    "rounded-full border px-3 py-1 text-sm transition-colors",
                    status === filter.value ? "border-primary bg-primary text-primary-foreground" : "border-border hover:bg-accent",
                  )}
                >
                  {filter.label}
                </button>
              ))}
            </div>
          )}
          {shown.length === 0 ? (
            <p className="rounded-lg border border-dashed border-border px-6 py-12 text-center text-sm text-muted-foreground">
              {executionRuns.length === 0 ? "No runs yet. Start one from Executions." : "No runs match your filters."}
            </p>
          ) : (
            <HistoryTable
              shown={shown}
              liveSuite={liveSuite}
              numbers={numbers}
              selected={selected}
              selectableCount={selectable.length}
              allSelected={allSelected}
              someSelected={someSelected}
              onToggle={toggle}
              onToggleAll={toggleAll}
              actions={{
                open: onOpenRun,
                duplicate: (run) => void duplicateExecutionRun(run),
                exportResults,
                archive: (run) => void setExecutionRunArchived(run.id, !run.archivedAt),
                remove: askDelete,
              }}
            />
          )}
        </>
      )}

      <DeleteRunDialog
        run={deleting}
        suiteName={suiteNameOf(deleting ? liveSuite(deleting.suiteId) : undefined)}
        figures={deleting ? deleteFigures(deleting, evidenceItems) : { executed: 0, screenshots: 0, attachments: 0 }}
        open={deleteOpen}
        onOpenChange={setDeleteOpen}
        onConfirm={confirmDelete}
      />
      <ConfirmDialog
        open={bulkOpen}
        onOpenChange={setBulkOpen}
        title={`Delete ${plural(acted.length, "run")}?`}
        description="This moves the selected runs to History > Deleted, where they're kept for 30 days before permanent removal."
        confirmLabel={`Delete ${plural(acted.length, "Run")}`}
        onConfirm={() => void confirmBulk()}
      />
      <ConfirmDialog
        open={foreverOpen}
        onOpenChange={setForeverOpen}
        title="Permanently delete this run?"
        description={`"${forever?.name ?? ""}" will be permanently removed right now instead of waiting out the 30-day retention. This cannot be undone.`}
        confirmLabel="Delete Forever"
        onConfirm={() => forever && void deleteRunForever(forever)}
      />
    </div>
  );
}

function DeletedList({ runs, liveSuite, onForever }: { runs: ExecutionRun[]; liveSuite: LiveSuiteLookup; onForever: (run: ExecutionRun) => void }) {
  return (
    <section aria-label="Deleted" className="flex flex-col gap-3">
      <p className="text-sm text-muted-foreground">Deleted runs are kept for 30 days, then permanently removed.</p>
      {runs.length === 0 ? (
        <p className="text-sm text-muted-foreground">Nothing here.</p>
      ) : (
        <ul aria-label="Deleted runs" className="flex flex-col divide-y divide-border rounded-lg border border-border">
          {runs.map((run) => (
            <li key={run.id} className="flex flex-wrap items-center justify-between gap-2 px-4 py-3">
              <div className="min-w-0">
                <p className="truncate text-sm font-medium">{run.name}</p>
                <p className="truncate text-xs text-muted-foreground">
                  {suiteNameOf(liveSuite(run.suiteId))} · Deleted {formatDate(run.deletedAt ?? run.startedAt)}
                </p>
              </div>
              <div className="flex gap-2">
                <Button size="sm" variant="outline" onClick={() => void restoreDeletedRun(run)}>
                  Restore
                </Button>
                <Button size="sm" variant="destructive" onClick={() => onForever(run)}>
                  Delete Forever
                </Button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

interface RowActions {
  open: (run: ExecutionRun) => void;
  duplicate: (run: ExecutionRun) => void;
  exportResults: (run: ExecutionRun) => void;
  archive: (run: ExecutionRun) => void;
  remove: (run: ExecutionRun) => void;
}

function SelectAll({ checked, mixed, disabled, onChange }: { checked: boolean; mixed: boolean; disabled: boolean; onChange: () => void }) {
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = mixed && !checked;
  }, [mixed, checked]);
  return <input ref={box} type="checkbox" aria-label="Select all runs" checked={checked} disabled={disabled} onChange={onChange} className="size-4 accent-primary" />;
}

const TH = "px-3 py-2 font-medium whitespace-nowrap";
const TD = "px-3 py-2 whitespace-nowrap";

function HistoryTable({
  shown,
  liveSuite,
  numbers,
  selected,
  selectableCount,
  allSelected,
  someSelected,
  onToggle,
  onToggleAll,
  actions,
}: {
  shown: ExecutionRun[];
  liveSuite: LiveSuiteLookup;
  numbers: Map<string, number>;
  selected: ReadonlySet<string>;
  selectableCount: number;
  allSelected: boolean;
  someSelected: boolean;
  onToggle: (id: string) => void;
  onToggleAll: () => void;
  actions: RowActions;
}) {
  // The rows share one menu, each handing it its run.
  const menu = useDropdownMenuHandle<ExecutionRun>();
  return (
    <div className="overflow-x-auto rounded-lg border border-border">
      <table aria-label="Runs" className="w-full text-sm">
        <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
          <tr>
            <th className="w-10 px-3 py-2">
              <SelectAll checked={allSelected} mixed={someSelected} disabled={selectableCount === 0} onChange={onToggleAll} />
            </th>
            {["Run", "Suite", "Status", "Pass Rate", "Duration", "Executed By", "Started", "Completed", "Actions"].map((column) => (
              <th key={column} className={TH}>
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-border">
          {shown.map((run) => {
            const suite = liveSuite(run.suiteId);
            const row = historyRow(run, suite);
            const deletable = canDeleteRun(run, liveSuite);
            const isSelected = selected.has(run.id);
            return (
              <tr key={run.id} data-selected={isSelected || undefined} className={cn(isSelected && "bg-primary/5")}>
                <td className="px-3 py-2">
                  <input
                    type="checkbox"
                    aria-label={`Select ${run.name}`}
                    checked={isSelected}
                    disabled={!deletable}
                    onChange={() => onToggle(run.id)}
                    className="size-4 accent-primary"
                  />
                </td>
                <td className="max-w-64 px-3 py-2">
                  <div className="flex min-w-0 items-center gap-2">
                    <span className="truncate font-medium" title={run.name}>
                      #{numbers.get(run.id)} · {run.name}
                    </span>
                    {run.archivedAt && <StatusBadge tone="muted">Archived</StatusBadge>}
                  </div>
                </td>
                <td className={TD}>{suite ? suite.featureName : "—"}</td>
                <td className={TD}>
                  <StatusBadge tone={STATUS_TONES[row.status]}>{row.status}</StatusBadge>
                </td>
                <td className={cn(TD, "tabular-nums")}>{row.passRate}</td>
                <td className={cn(TD, "tabular-nums")}>{row.duration}</td>
                <td className={TD}>{run.tester || "—"}</td>
                <td className={TD}>{formatDate(run.startedAt)}</td>
                <td className={TD}>{run.completedAt ? formatDate(run.completedAt) : "—"}</td>
                <td className={TD}>
                  <div className="flex items-center gap-1">
                    <Button size="sm" variant="outline" onClick={() => actions.open(run)}>
                      Open Summary
                    </Button>
                    <DropdownMenuTrigger
                      handle={menu}
                      payload={run}
                      render={<Button size="icon-sm" variant="ghost" aria-label={`More actions for ${run.name}`} />}
                    >
                      <MoreHorizontalIcon />
                    </DropdownMenuTrigger>
                  </div>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <SharedDropdownMenu handle={menu}>{(run) => <RowMenu run={run} deletable={canDeleteRun(run, liveSuite)} actions={actions} />}</SharedDropdownMenu>
    </div>
  );
}

function RowMenu({ run, deletable, actions }: { run: ExecutionRun; deletable: boolean; actions: RowActions }) {
  return (
    <DropdownMenuContent align="end">
      {run.status === "in_progress" && (
        <DropdownMenuItem onClick={() => actions.open(run)}>
          <PlayIcon /> Resume Run
        </DropdownMenuItem>
      )}
      <DropdownMenuItem onClick={() => actions.duplicate(run)}>
        <CopyIcon /> Duplicate Run
      </DropdownMenuItem>
      <DropdownMenuItem onClick={() => actions.exportResults(run)}>
        <DownloadIcon /> Export Results
      </DropdownMenuItem>
      <DropdownMenuItem onClick={() => actions.archive(run)}>
        {run.archivedAt ? (
          <>
            <ArchiveRestoreIcon /> Unarchive Run
          </>
        ) : (
          <>
            <ArchiveIcon /> Archive Run
          </>
        )}
      </DropdownMenuItem>
      <DropdownMenuSeparator />
      <DeleteRunMenuItem deletable={deletable} onDelete={() => actions.remove(run)} />
    </DropdownMenuContent>
  );
}
