"use client";

import { CheckIcon, Loader2Icon, UploadIcon, XIcon } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { SearchInput } from "@/components/common/search-input";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { errorText, uploadToVault } from "@/lib/evidence/actions";
import { attachableItems } from "@/lib/evidence/display";
import { formatFileSize } from "@/lib/format";
import { useEvidence } from "@/lib/stores/use-evidence";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { useFileDrop } from "@/components/common/use-file-drop";
import { ItemThumbnail } from "./kind-icon";

export interface EvidenceAttachDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // The evidence ids the owner holds now; the dialog starts from them.
  attachedIds: readonly string[];
  // The ids to hold after the dialog: the selection (ids no longer in the
  // vault included, unchanged) followed by the ids of files uploaded now, in
  // upload order. Called once per confirm, just before the dialog closes.
  onConfirm: (ids: string[]) => void;
  // Offers the "Upload File" tab, into the vault case "Test Executor Uploads".
  showUpload?: boolean;
}

type Tab = "upload" | "vault";

// Lets a page pick evidence from the vault, or upload new files into it, and
// hands back evidence ids. Everything resets each time it opens.
export function EvidenceAttachDialog({ open, onOpenChange, attachedIds, onConfirm, showUpload = true }: EvidenceAttachDialogProps) {
  const [uploading, setUploading] = useState(false);
  return (
    // Stays open while uploading, so every uploaded file is handed back.
    <Dialog open={open} onOpenChange={(next) => (next || !uploading) && onOpenChange(next)}>
      {open && (
        <AttachForm
          attachedIds={attachedIds}
          showUpload={showUpload}
          uploading={uploading}
          onUploadingChange={setUploading}
          onConfirm={onConfirm}
          onClose={() => onOpenChange(false)}
        />
      )}
    </Dialog>
  );
}

interface PendingFile {
  key: number;
  file: File;
}

function AttachForm({
  attachedIds,
  showUpload,
  uploading,
  onUploadingChange: setUploading,
  onConfirm,
  onClose,
}: {
  attachedIds: readonly string[];
  showUpload: boolean;
  uploading: boolean;
  onUploadingChange: (uploading: boolean) => void;
  onConfirm: (ids: string[]) => void;
  onClose: () => void;
}) {
  const { evidenceItems, evidenceCases } = useEvidence();
  // Mounted afresh on every opening, so this is the reset.
  const [selection, setSelection] = useState<string[]>(() => [...attachedIds]);
  const [search, setSearch] = useState("");
  const [pending, setPending] = useState<PendingFile[]>([]);
  const [tab, setTab] = useState<Tab>(showUpload ? "upload" : "vault");
  const nextKey = useRef(0);
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const shown = useMemo(() => attachableItems(evidenceItems, evidenceCases, search), [evidenceItems, evidenceCases, search]);
  const count = selection.length + pending.length;

  const toggle = (id: string) => setSelection((current) => (current.includes(id) ? current.filter((x) => x !== id) : [...current, id]));
  const addPending = (files: File[]) =>
    setPending((current) => [...current, ...files.map((file) => ({ key: nextKey.current++, file }))]);

  const confirm = async () => {
    if (pending.length === 0) {
      onConfirm(selection);
      onClose();
      return;
    }
    setUploading(true);
    // Each stored file leaves the upload list and joins the selection, so a
    // failure part-way loses nothing and a retry uploads nothing twice.
    let chosen = selection;
    try {
      const uploads = pending;
      await uploadToVault(
        uploads.map((entry) => entry.file),
        (file, item) => {
          chosen = [...chosen, item.id];
          if (!mounted.current) return;
          setSelection(chosen);
          setPending((current) => current.filter((entry) => entry.file !== file));
        },
      );
    } catch (error) {
      toast.error(errorText(error));
      return;
    } finally {
      setUploading(false);
    }
    onConfirm(chosen);
    onClose();
  };

  return (
    <DialogContent data-slot="evidence-attach-dialog" className="flex max-h-[92vh] flex-col sm:max-w-xl">
      <DialogHeader>
        <DialogTitle>Attach Evidence</DialogTitle>
        <DialogDescription>Pick evidence from the vault{showUpload ? " or upload new files" : ""}.</DialogDescription>
      </DialogHeader>
      <Tabs value={tab} onValueChange={(value) => setTab(value as Tab)} className="min-h-0 flex-1">
        <TabsList>
          <TabsTrigger value="vault">From Vault</TabsTrigger>
          {showUpload && <TabsTrigger value="upload">Upload File</TabsTrigger>}
        </TabsList>
        {showUpload && (
          <TabsContent value="upload" className="flex min-h-0 flex-col gap-2">
            <UploadZone onFiles={addPending} disabled={uploading} />
            {pending.length > 0 && (
              <ul aria-label="Files to upload" className="flex max-h-48 flex-col gap-1 overflow-y-auto">
                {pending.map((entry) => (
                  <li key={entry.key} className="flex items-center gap-2 rounded-md border border-border px-2 py-1 text-sm">
                    <span className="min-w-0 flex-1 truncate" title={entry.file.name}>
                      {entry.file.name}
                    </span>
                    <span className="shrink-0 text-xs text-muted-foreground tabular-nums">{formatFileSize(entry.file.size)}</span>
                    <Button
                      variant="ghost"
                      size="icon-sm"
                      aria-label={`Remove ${entry.file.name}`}
                      disabled={uploading}
                      onClick={() => setPending((current) => current.filter((other) => other.key !== entry.key))}
                    >
                      <XIcon />
                    </Button>
                  </li>
                ))}
              </ul>
            )}
          </TabsContent>
        )}
        <TabsContent value="vault" className="flex min-h-0 flex-col gap-2">
          <SearchInput value={search} onChange={setSearch} placeholder="Search evidence..." aria-label="Search evidence" />
          {shown.length === 0 ? (
            <p className="py-8 text-center text-sm text-muted-foreground">No evidence found.</p>
          ) : (
            <ul aria-label="Vault evidence" className="flex max-h-[45vh] flex-col gap-1 overflow-y-auto">
              {shown.map((item) => {
                const selected = selection.includes(item.id);
                return (
                  <li key={item.id}>
                    <button
                      type="button"
                      aria-pressed={selected}
                      disabled={uploading}
                      onClick={() => toggle(item.id)}
                      className={cn(
                        "flex w-full items-center gap-3 rounded-md border border-border p-1.5 text-left outline-none hover:bg-muted/50 focus-visible:ring-2 focus-visible:ring-ring",
                        selected && "border-primary/50 bg-primary/10",
                      )}
                    >
                      <ItemThumbnail item={item} fallback="document" className="size-12" />
                      <span className="min-w-0 flex-1">
                        <span className="block truncate text-sm font-medium" title={item.name}>
                          {item.name}
                        </span>
                        <span className="block text-xs text-muted-foreground">{`${item.kind} · ${formatFileSize(item.size)}`}</span>
                      </span>
                      {selected && <CheckIcon aria-label="Selected" className="size-4 shrink-0 text-primary" />}
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </TabsContent>
      </Tabs>
      <DialogFooter>
        <Button variant="outline" disabled={uploading} onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={count === 0 || uploading} onClick={() => void confirm()}>
          {uploading ? (
            <>
              <Loader2Icon className="animate-spin" /> Uploading...
            </>
          ) : count > 0 ? (
            `Attach (${count})`
          ) : (
            "Attach"
          )}
        </Button>
      </DialogFooter>
    </DialogContent>
  );
}

function UploadZone({ onFiles, disabled }: { onFiles: (files: File[]) => void; disabled: boolean }) {
  const picker = useRef<HTMLInputElement>(null);
  const { over, handlers } = useFileDrop(onFiles);
  return (
    <>
      <button
        type="button"
        data-slot="attach-drop-zone"
        disabled={disabled}
        onClick={() => picker.current?.click()}
        {...handlers}
        className={cn(
          "flex flex-col items-center justify-center gap-1 rounded-md border-2 border-dashed border-border px-4 py-8 text-center outline-none hover:bg-muted/40 focus-visible:ring-2 focus-visible:ring-ring",
          over && "border-primary bg-primary/5",
        )}
      >
        <UploadIcon aria-hidden className="size-7 text-muted-foreground" />
        <span className="text-sm font-medium">Drop files or click to browse</span>
        <span className="text-xs text-muted-foreground">Images, videos, documents. Multiple files supported</span>
      </button>
      <input
        ref={picker}
        type="file"
        multiple
        aria-label="Choose files to upload"
        className="hidden"
        onChange={(event) => {
          const input = event.currentTarget;
          const files = Array.from(input.files ?? []);
          input.value = "";
          if (files.length > 0) onFiles(files);
        }}
      />
    </>
  );
}
