"use client";

import { DownloadIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { InlineKind } from "@/lib/knowledge/attachments";

export interface OpenedFile {
  name: string;
  kind: InlineKind;
  // Typed to match the kind, so the engine never sniffs it into a page.
  blob: Blob;
}

function useObjectUrl(blob: Blob): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    const made = URL.createObjectURL(blob);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [blob]);
  return url;
}

function TextContent({ blob }: { blob: Blob }) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    blob.text().then((read) => current && setText(read), () => current && setText(""));
    return () => {
      current = false;
    };
  }, [blob]);
  return (
    <pre className="max-h-[60vh] overflow-auto rounded-md bg-muted p-3 font-mono text-xs whitespace-pre-wrap">{text ?? "Loading…"}</pre>
  );
}

function Content({ file }: { file: OpenedFile }) {
  const url = useObjectUrl(file.blob);
  if (file.kind === "text") return <TextContent blob={file.blob} />;
  if (url === null) return null;
  switch (file.kind) {
    case "image":
      return <img src={url} alt={file.name} className="mx-auto max-h-[60vh] max-w-full object-contain" />;
    case "video":
      return <video src={url} controls className="mx-auto max-h-[60vh] max-w-full" />;
    case "audio":
      return <audio src={url} controls className="w-full" />;
    case "pdf":
      // Not sandboxed: the engine's PDF viewer draws nothing on an origin of
      // its own. The frame stays inert because its blob is always typed
      // application/pdf here, and the host admits no blob frame of a type
      // that could hold a page.
      return <iframe title={file.name} src={url} className="h-[60vh] w-full rounded-md border-0" />;
  }
}

// Attachments of the inert kinds open here, inside the app, rather than in a
// window of their own.
export function AttachmentViewer({ file, onClose, onDownload }: { file: OpenedFile | null; onClose: () => void; onDownload: () => void }) {
  return (
    <Dialog open={file !== null} onOpenChange={(open) => !open && onClose()}>
      {file && (
        <DialogContent data-slot="attachment-viewer" className="max-h-[92vh] overflow-y-auto sm:max-w-3xl">
          <DialogHeader className="min-w-0 pr-6">
            <DialogTitle className="truncate" title={file.name}>
              {file.name}
            </DialogTitle>
            <DialogDescription className="sr-only">The attached file</DialogDescription>
          </DialogHeader>
          <Content file={file} />
          <DialogFooter>
            <Button variant="outline" onClick={onDownload}>
              <DownloadIcon /> Download
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
