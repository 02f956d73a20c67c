"use client";

import { PlusIcon } from "lucide-react";
import { useSearchParams } from "next/navigation";
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { LoadFailure } from "@/components/common/load-failure";
import { RecycleBinDialog } from "@/components/common/recycle-bin-dialog";
import { Button } from "@/components/ui/button";
import {
  addFilesToCase,
  createCase,
  deleteCaseForever,
  deleteItem,
  downloadItem,
  duplicateItem,
  exportCaseZip,
  moveItem,
  recycleCase,
  recycleCases,
  renameCase,
  restoreCase,
  saveCaseNotes,
  togglePinned,
} from "@/lib/evidence/actions";
import { useAutosave } from "@/lib/autosave/use-autosave";
import { deletedCases } from "@/lib/evidence/display";
import { plural } from "@/lib/format";
import { useEvidence } from "@/lib/stores/use-evidence";
import { EMPTY_SELECTION, selectionClick, type Selection } from "@/lib/suites/selection";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { CaseList, type CaseGroup, type CaseRowActions } from "./case-list";
import { CaseNameDialog, MoveFileDialog } from "./case-dialogs";
import { NoOpenCase, OpenCase, type CaseTab } from "./open-case";
import { PreviewDialog } from "./preview-dialog";

export const NOTES_AUTOSAVE_DELAY_MS = 1_200;

type NameDialog = { mode: "new" } | { mode: "rename"; caseId: string; name: string } | null;

export function EvidenceWorkspace() {
  const { evidenceCases, evidenceItems, loaded, status, error, retry } = useEvidence();
  const requestedCaseId = useSearchParams().get("case");

  const [openCaseId, setOpenCaseId] = useState<string | null>(null);
  const [pinnedOnly, setPinnedOnly] = useState(false);
  const [folded, setFolded] = useState<ReadonlySet<CaseGroup>>(new Set());
  const [selection, setSelection] = useState<Selection>(EMPTY_SELECTION);
  const [tab, setTab] = useState<CaseTab>("files");
  const [previewId, setPreviewId] = useState<string | null>(null);
  const [nameDialog, setNameDialog] = useState<NameDialog>(null);
  const [deletingIds, setDeletingIds] = useState<string[] | null>(null);
  const [deletingItem, setDeletingItem] = useState<EvidenceItem | null>(null);
  const [movingItem, setMovingItem] = useState<EvidenceItem | null>(null);
  const [binOpen, setBinOpen] = useState(false);
  const [adding, setAdding] = useState(false);
  const [exporting, setExporting] = useState(false);

  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  // Notes typed in a case are saved to that case, also when another case
  // opens or the page is left before the delay runs out.
  const notes = useAutosave<string>({ key: openCaseId, write: saveCaseNotes, delay: NOTES_AUTOSAVE_DELAY_MS });

  // The deep link opens its case once, when the records are in.
  const deepLinked = useRef(false);
  useEffect(() => {
    if (!loaded || deepLinked.current) return;
    deepLinked.current = true;
    if (requestedCaseId && evidenceCases.some((c) => c.id === requestedCaseId && c.deletedAt === null)) setOpenCaseId(requestedCaseId);
  }, [loaded, requestedCaseId, evidenceCases]);

  const fileCounts = useMemo(() => {
    const counts = new Map<string, number>();
    for (const item of evidenceItems) counts.set(item.caseId, (counts.get(item.caseId) ?? 0) + 1);
    return counts;
  }, [evidenceItems]);
  const binned = useMemo(() => deletedCases(evidenceCases), [evidenceCases]);
  const liveCases = useMemo(() => evidenceCases.filter((c) => c.deletedAt === null), [evidenceCases]);

  const openCase = evidenceCases.find((c) => c.id === openCaseId && c.deletedAt === null) ?? null;
  const openItems = useMemo(() => (openCase ? evidenceItems.filter((item) => item.caseId === openCase.id) : []), [evidenceItems, openCase]);
  const previewItem = openItems.find((item) => item.id === previewId) ?? null;

  // The same for every render, so rows the search keeps are not redrawn;
  // each call reaches the handlers of the latest render.
  const latest = useRef<CaseRowActions | null>(null);
  const rowActions = useMemo<CaseRowActions>(
    () => ({
      onClick: (event, evidenceCase, shownIds) => latest.current?.onClick(event, evidenceCase, shownIds),
      onTogglePin: (evidenceCase) => latest.current?.onTogglePin(evidenceCase),
      onRename: (evidenceCase) => latest.current?.onRename(evidenceCase),
      onDelete: (evidenceCase) => latest.current?.onDelete(evidenceCase),
    }),
    [],
  );
  const toggleGroup = useCallback(
    (group: CaseGroup) =>
      setFolded((current) => {
        const next = new Set(current);
        if (!next.delete(group)) next.add(group);
        return next;
      }),
    [],
  );
  const clearSelection = useCallback(() => setSelection((current) => ({ anchor: current.anchor, selected: new Set() })), []);
  const openRecycleBin = useCallback(() => setBinOpen(true), []);

  if (status === "failed") return <LoadFailure what="your evidence" error={error} onRetry={retry} />;
  if (!loaded) return <div data-slot="evidence-loading" className="h-96 animate-pulse rounded-lg bg-muted" />;

  const openById = (id: string | null) => {
    // Notes typed in the case being left are saved to that case now.
    void notes.flush();
    setOpenCaseId(id);
    setPreviewId(null);
    setTab("files");
  };

  const onCaseClick = (event: MouseEvent, evidenceCase: EvidenceCase, shownIds: readonly string[]) => {
    const outcome = selectionClick(selection, shownIds, evidenceCase.id, event);
    setSelection(outcome.selection);
    if (outcome.open) openById(evidenceCase.id);
  };

  const closeIfOpen = (ids: readonly string[]) => {
    if (openCaseId !== null && ids.includes(openCaseId)) openById(null);
  };

  latest.current = {
    onClick: onCaseClick,
    onTogglePin: (evidenceCase) => void togglePinned(evidenceCase.id),
    onRename: (evidenceCase) => setNameDialog({ mode: "rename", caseId: evidenceCase.id, name: evidenceCase.name }),
    onDelete: (evidenceCase) => {
      closeIfOpen([evidenceCase.id]);
      void recycleCase(evidenceCase.id);
    },
  };

  const addFiles = async (caseId: string, files: File[]) => {
    setAdding(true);
    try {
      await addFilesToCase(caseId, files);
    } finally {
      if (mounted.current) setAdding(false);
    }
  };

  const exportZip = async (caseId: string) => {
    setExporting(true);
    try {
      await exportCaseZip(caseId);
    } finally {
      if (mounted.current) setExporting(false);
    }
  };

  const confirmDeleteItem = async (item: EvidenceItem) => {
    setDeletingItem(null);
    if ((await deleteItem(item.id)) && mounted.current) setPreviewId((current) => (current === item.id ? null : current));
  };

  return (
    <div data-slot="evidence-workspace" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-end gap-3">
        <div className="min-w-0 flex-1">
          <h1 className="text-2xl font-semibold tracking-tight">Evidence Vault</h1>
          <p className="text-sm text-muted-foreground">A vault for your test evidence, organized by case and export-ready.</p>
        </div>
        <Button onClick={() => setNameDialog({ mode: "new" })}>
          <PlusIcon /> New Case
        </Button>
      </header>

      {/* Side by side only where the open case still has room for its table. */}
      <div className="@container">
        <div className="grid gap-4 @4xl:grid-cols-[minmax(15rem,20rem)_minmax(0,1fr)]">
          <aside aria-label="Evidence cases" className="flex max-h-72 min-w-0 flex-col rounded-lg border border-border p-2 @4xl:max-h-[calc(100vh-12rem)] @4xl:min-h-80">
            <CaseList
              cases={evidenceCases}
              pinnedOnly={pinnedOnly}
              onPinnedOnlyChange={setPinnedOnly}
              folded={folded}
              onToggleGroup={toggleGroup}
              fileCounts={fileCounts}
              selection={selection}
              openCaseId={openCase?.id ?? null}
              onClearSelection={clearSelection}
              onDeleteSelected={setDeletingIds}
              actions={rowActions}
              recycleBinCount={binned.length}
              onOpenRecycleBin={openRecycleBin}
            />
          </aside>
          <div className="min-w-0">
            {openCase ? (
              <OpenCase
                evidenceCase={openCase}
                items={openItems}
                tab={tab}
                onTabChange={setTab}
                adding={adding}
                exporting={exporting}
                onRename={() => setNameDialog({ mode: "rename", caseId: openCase.id, name: openCase.name })}
                onExport={() => void exportZip(openCase.id)}
                onAddFiles={(files) => void addFiles(openCase.id, files)}
                fileActions={{
                  onOpen: (item) => setPreviewId(item.id),
                  onMove: setMovingItem,
                  onDuplicate: (item) => void duplicateItem(item.id),
                  onDownload: (item) => void downloadItem(item),
                  onDelete: setDeletingItem,
                }}
                notes={notes.unsaved(openCase.id) ?? openCase.notes}
                onNotesChange={(html) => notes.change(openCase.id, html)}
                notesState={notes.state}
                onRetryNotes={() => void notes.retry()}
              />
            ) : (
              <NoOpenCase />
            )}
          </div>
        </div>
      </div>
      <p className="text-xs text-muted-foreground">Tip: Drag &amp; drop files here or click Add Files to get started.</p>

      <CaseNameDialog
        open={nameDialog !== null}
        initialName={nameDialog?.mode === "rename" ? nameDialog.name : null}
        onClose={() => setNameDialog(null)}
        onSave={(name) => {
          if (nameDialog?.mode === "rename") {
            void renameCase(nameDialog.caseId, name);
            return;
          }
          const created = createCase(name);
          if (created) openById(created.id);
        }}
      />
      <ConfirmDialog
        open={deletingIds !== null}
        onOpenChange={(open) => !open && setDeletingIds(null)}
        title={`Delete ${plural(deletingIds?.length ?? 0, "case")}?`}
        description="These cases will move to the Recycle Bin, same as deleting one at a time. You can restore them or delete them forever from there."
        confirmLabel="Delete"
        onConfirm={() => {
          if (!deletingIds) return;
          closeIfOpen(deletingIds);
          void recycleCases(deletingIds);
          setSelection((current) => ({ anchor: current.anchor, selected: new Set() }));
          setDeletingIds(null);
        }}
      />
      <ConfirmDialog
        open={deletingItem !== null}
        onOpenChange={(open) => !open && setDeletingItem(null)}
        title="Delete this file?"
        description={deletingItem ? `"${deletingItem.name}" will be permanently removed. This cannot be undone.` : ""}
        confirmLabel="Delete"
        onConfirm={() => deletingItem && void confirmDeleteItem(deletingItem)}
      />
      <MoveFileDialog item={movingItem} cases={liveCases} onClose={() => setMovingItem(null)} onMove={(item, target) => void moveItem(item.id, target.id)} />
      <RecycleBinDialog
        open={binOpen}
        onOpenChange={setBinOpen}
        entries={binned.map((evidenceCase) => ({ id: evidenceCase.id, title: evidenceCase.name }))}
        description="Cases moved to the Recycle Bin"
        describeForScreenReadersOnly
        listLabel="Cases in the Recycle Bin"
        onRestore={(entry) => restoreCase(entry.id)}
        onDeleteForever={(entry) => deleteCaseForever(entry.id)}
      />
      <PreviewDialog
        item={previewItem}
        caseName={openCase?.name ?? ""}
        onClose={() => setPreviewId(null)}
        onDownload={(item) => void downloadItem(item)}
        onDelete={setDeletingItem}
      />
    </div>
  );
}
