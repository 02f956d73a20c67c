"use client";

import { DownloadIcon, Loader2Icon } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { fileFailureReason } from "@/lib/host/file-failure";
import { errorMessage } from "@/lib/error-message";
import { downloadBlob } from "@/lib/host/download";
import { toast } from "@/lib/toast";

type PreviewState = { status: "building" } | { status: "ready"; blob: Blob; url: string } | { status: "failed" };

export interface PdfPreviewDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  frameTitle: string;
  fileName: string;
  // Called at each opening and again whenever it changes while open (a new
  // function per shown record).
  buildPdf: () => Promise<Blob>;
  // Only once the file is really saved.
  onSaved: () => void;
}

// Shows a built PDF in the web view's own viewer. The frame's load event is
// never relied on: the built-in viewer does not fire it.
export function PdfPreviewDialog({ open, onOpenChange, title, frameTitle, fileName, buildPdf, onSaved }: PdfPreviewDialogProps) {
  const [state, setState] = useState<PreviewState>({ status: "building" });
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!open) return;
    let current = true;
    let url: string | undefined;
    setState({ status: "building" });
    buildPdf().then(
      (blob) => {
        // Closed or switched meanwhile: this build is not shown.
        if (!current) return;
        url = URL.createObjectURL(blob);
        setState({ status: "ready", blob, url });
      },
      () => {
        if (current) setState({ status: "failed" });
      },
    );
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
      setState({ status: "building" });
    };
  }, [open, buildPdf]);

  async function download() {
    if (state.status !== "ready") return;
    setSaving(true);
    try {
      if (await downloadBlob(state.blob, fileName)) onSaved();
    } catch (error) {
      toast.error(`Couldn't save ${fileName}: ${fileFailureReason(error)}`);
    } finally {
      setSaving(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => onOpenChange(next)}>
      <DialogContent className="flex h-[90vh] flex-col sm:max-w-5xl">
        <DialogHeader className="min-w-0 pr-8">
          <DialogTitle className="truncate" title={title}>
            {title}
          </DialogTitle>
        </DialogHeader>
        <div className="min-h-0 flex-1 overflow-hidden rounded-md border border-border bg-muted">
          {state.status === "building" && (
            <div role="status" className="flex h-full items-center justify-center gap-2 text-sm text-muted-foreground">
              <Loader2Icon className="size-4 animate-spin" aria-hidden="true" />
              Generating preview…
            </div>
          )}
          {state.status === "failed" && (
            <div role="alert" className="flex h-full items-center justify-center text-sm text-destructive">
              Failed to generate the PDF preview.
            </div>
          )}
          {state.status === "ready" && <iframe title={frameTitle} src={state.url} className="size-full border-0" />}
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button onClick={download} disabled={state.status !== "ready" || saving}>
            <DownloadIcon />
            Download
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
