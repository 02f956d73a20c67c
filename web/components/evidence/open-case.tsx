"use client";

import { ArchiveIcon, FolderIcon, Loader2Icon, PencilIcon, PlusIcon } from "lucide-react";
import { useRef } from "react";
import { NotSaved } from "@/components/common/not-saved";
import { Button } from "@/components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import type { AutosaveState } from "@/lib/autosave/autosave";
import { formatDate, formatDateTime } from "@/lib/format";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { FilesTab, type FileRowActions } from "./files-tab";
import { NotesEditor } from "./notes-editor";

export type CaseTab = "files" | "notes";

export function NoOpenCase() {
  return (
    <div data-slot="no-open-case" className="flex min-h-64 flex-col items-center justify-center gap-3 rounded-lg border border-dashed border-border p-6 text-center">
      <FolderIcon aria-hidden className="size-10 text-muted-foreground" />
      <p className="max-w-[34ch] text-sm text-muted-foreground">Select a case, or create a new one to start attaching evidence.</p>
    </div>
  );
}

export function OpenCase({
  evidenceCase,
  items,
  tab,
  onTabChange,
  adding,
  exporting,
  onRename,
  onExport,
  onAddFiles,
  fileActions,
  notes,
  onNotesChange,
  notesState,
  onRetryNotes,
}: {
  evidenceCase: EvidenceCase;
  items: EvidenceItem[];
  tab: CaseTab;
  onTabChange: (tab: CaseTab) => void;
  adding: boolean;
  exporting: boolean;
  onRename: () => void;
  onExport: () => void;
  onAddFiles: (files: File[]) => void;
  fileActions: FileRowActions;
  // What the editor starts from: the stored notes, or text typed here that
  // has not been stored yet.
  notes: string;
  onNotesChange: (html: string) => void;
  notesState: AutosaveState;
  onRetryNotes: () => void;
}) {
  const picker = useRef<HTMLInputElement>(null);
  return (
    <section data-slot="open-case" aria-label={evidenceCase.name} className="flex min-w-0 flex-col gap-3 rounded-lg border border-border p-3">
      <header className="flex flex-wrap items-center gap-2">
        <div className="flex min-w-0 flex-1 items-center gap-2">
          <FolderIcon aria-hidden className="size-5 shrink-0 text-primary" />
          <h2 className="truncate text-lg font-semibold" title={evidenceCase.name}>
            {evidenceCase.name}
          </h2>
          <Button variant="ghost" size="icon-sm" aria-label="Rename case" title="Rename case" onClick={onRename}>
            <PencilIcon />
          </Button>
        </div>
        <div className="flex shrink-0 gap-2">
          <Button variant="outline" size="sm" disabled={items.length === 0 || exporting} onClick={onExport}>
            {exporting ? <Loader2Icon className="animate-spin" /> : <ArchiveIcon />} Export ZIP
          </Button>
          <Button size="sm" disabled={adding} onClick={() => picker.current?.click()}>
            {adding ? <Loader2Icon className="animate-spin" /> : <PlusIcon />} Add Files
          </Button>
          <input
            ref={picker}
            type="file"
            multiple
            aria-label="Files to add"
            className="hidden"
            onChange={(event) => {
              const input = event.currentTarget;
              const files = Array.from(input.files ?? []);
              // Reset at once, so the same files can be chosen again.
              input.value = "";
              if (files.length > 0) onAddFiles(files);
            }}
          />
        </div>
      </header>
      <p className="text-xs text-muted-foreground">{`Created: ${formatDate(evidenceCase.createdAt)} · Updated: ${formatDateTime(evidenceCase.updatedAt)}`}</p>

      <Tabs value={tab} onValueChange={(value) => onTabChange(value as CaseTab)}>
        <TabsList>
          <TabsTrigger value="files">{`Files (${items.length})`}</TabsTrigger>
          <TabsTrigger value="notes">Notes</TabsTrigger>
        </TabsList>
        <TabsContent value="files">
          <FilesTab items={items} onFiles={onAddFiles} actions={fileActions} />
        </TabsContent>
        <TabsContent value="notes" keepMounted className="flex flex-col gap-1">
          <NotesEditor key={evidenceCase.id} initialHtml={notes} onChange={onNotesChange} />
          <p role="status" data-slot="notes-saved" className="h-4 text-xs text-muted-foreground">
            {notesState.status === "failed" ? (
              <NotSaved onRetry={onRetryNotes} />
            ) : notesState.status === "saved" ? (
              `Saved ${notesState.at.toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" })}`
            ) : (
              ""
            )}
          </p>
        </TabsContent>
      </Tabs>
    </section>
  );
}
