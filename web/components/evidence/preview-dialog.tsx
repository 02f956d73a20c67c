"use client";

import { DownloadIcon, FileIcon, RotateCwIcon, Trash2Icon, ZoomInIcon, ZoomOutIcon } from "lucide-react";
import { useEffect, useState, type CSSProperties } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { errorText, readItemBlob } from "@/lib/evidence/actions";
import { KIND_LABELS } from "@/lib/evidence/display";
import { formatDateTime, formatFileSize } from "@/lib/format";
import { cn } from "@/lib/utils";
import type { EvidenceItem } from "@/lib/types/evidence";

export const ZOOM_STEP = 0.25;
export const ZOOM_MIN = 0.25;
export const ZOOM_MAX = 3;

type Content = { state: "loading" } | { state: "ready"; url: string } | { state: "failed"; reason: string };

// An object URL of the item's bytes for as long as the item is shown.
function useItemUrl({ id, mimeType, name }: EvidenceItem): Content {
  const [content, setContent] = useState<Content>({ state: "loading" });
  useEffect(() => {
    let url: string | undefined;
    let current = true;
    readItemBlob({ id, mimeType, name }).then(
      (blob) => {
        if (!current) return;
        url = URL.createObjectURL(blob);
        setContent({ state: "ready", url });
      },
      (error: unknown) => current && setContent({ state: "failed", reason: errorText(error) }),
    );
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
    };
    // Only what the bytes are read and typed by: other edits of the item
    // (moving it, say) keep the URL shown.
  }, [id, mimeType, name]);
  return content;
}

export function PreviewDialog({
  item,
  caseName,
  onClose,
  onDownload,
  onDelete,
}: {
  item: EvidenceItem | null;
  caseName: string;
  onClose: () => void;
  onDownload: (item: EvidenceItem) => void;
  onDelete: (item: EvidenceItem) => void;
}) {
  return (
    <Dialog open={item !== null} onOpenChange={(next) => !next && onClose()}>
      {item && <Preview key={item.id} item={item} caseName={caseName} onDownload={onDownload} onDelete={onDelete} />}
    </Dialog>
  );
}

function Preview({
  item,
  caseName,
  onDownload,
  onDelete,
}: {
  item: EvidenceItem;
  caseName: string;
  onDownload: (item: EvidenceItem) => void;
  onDelete: (item: EvidenceItem) => void;
}) {
  const content = useItemUrl(item);
  const [zoom, setZoom] = useState(1);
  const [rotation, setRotation] = useState(0);
  const media = item.kind === "image" || item.kind === "video";
  const sized = media && item.width !== null && item.height !== null && item.width > 0 && item.height > 0;
  const ratio = sized ? item.width! / item.height! : 1;

  // Keeps the media's shape. The dialog holds at most 92% of the window, so
  // the media gets what is left of that after the title, details and buttons
  // (about 17rem), up to 75% of the window; the dialog is as wide as that
  // needs. Should the details take more lines, the media box shrinks further.
  const mediaHeight = "min(75vh, calc(92vh - 17rem))";
  const popupStyle: CSSProperties = sized
    ? { width: `min(92vw, calc(${mediaHeight} * ${ratio} + 3rem))`, maxWidth: "92vw" }
    : { maxWidth: "min(92vw, 48rem)" };
  const boxStyle: CSSProperties = sized ? { aspectRatio: `${item.width} / ${item.height}`, maxHeight: mediaHeight } : {};

  return (
    <DialogContent data-slot="evidence-preview" style={popupStyle} className="flex max-h-[92vh] flex-col overflow-y-auto sm:max-w-none">
      <DialogHeader className="min-w-0 shrink-0 pr-6">
        <DialogTitle className="truncate" title={item.name}>
          {item.name}
        </DialogTitle>
        <DialogDescription className="sr-only">Preview of the file</DialogDescription>
      </DialogHeader>

      <div data-slot="preview-media" style={boxStyle} className="relative flex min-h-0 w-full min-w-0 shrink items-center justify-center overflow-hidden rounded-md bg-muted/40">
        {content.state === "loading" && <p className="py-10 text-sm text-muted-foreground">Loading…</p>}
        {content.state === "failed" && (
          <div className="flex flex-col items-center gap-2 px-4 py-10 text-center">
            <FileIcon aria-hidden className="size-10 text-muted-foreground" />
            <p className="text-sm font-medium">This file&apos;s contents are missing.</p>
            <p className="text-xs break-all text-muted-foreground">{content.reason}</p>
          </div>
        )}
        {content.state === "ready" && item.kind === "image" && (
          <img
            src={content.url}
            alt={item.name}
            className={cn("object-contain transition-transform", sized ? "absolute inset-0 size-full" : "max-h-[calc(92vh-17rem)] max-w-full")}
            style={{ transform: `scale(${zoom}) rotate(${rotation}deg)` }}
          />
        )}
        {content.state === "ready" && item.kind === "video" && (
          <video src={content.url} controls className={cn("object-contain", sized ? "absolute inset-0 size-full" : "max-h-[calc(92vh-17rem)] max-w-full")} />
        )}
        {content.state === "ready" && !media && (
          <div className="flex flex-col items-center gap-3 py-10 text-center">
            <FileIcon aria-hidden className="size-10 text-muted-foreground" />
            <p className="text-sm text-muted-foreground">No preview available.</p>
            <Button variant="outline" size="sm" onClick={() => onDownload(item)}>
              <DownloadIcon /> Download to view
            </Button>
          </div>
        )}
      </div>

      <div className="flex shrink-0 flex-col gap-3">
        <dl className="grid grid-cols-[auto_minmax(0,1fr)] gap-x-4 gap-y-1 text-sm">
          <dt className="text-muted-foreground">Type</dt>
          <dd className="truncate">{item.mimeType || KIND_LABELS[item.kind]}</dd>
          <dt className="text-muted-foreground">Size</dt>
          <dd>{formatFileSize(item.size)}</dd>
          {item.width !== null && item.height !== null && (
            <>
              <dt className="text-muted-foreground">Dimensions</dt>
              <dd>{`${item.width} x ${item.height}`}</dd>
            </>
          )}
          <dt className="text-muted-foreground">Added On</dt>
          <dd>{formatDateTime(item.createdAt)}</dd>
          <dt className="text-muted-foreground">Path</dt>
          <dd className="break-all">{`${caseName}/${item.name}`}</dd>
        </dl>
        <div className="flex flex-wrap items-center gap-2">
          {item.kind === "image" && (
            <>
              <Button variant="outline" size="sm" aria-label="Zoom in" title="Zoom in" onClick={() => setZoom((z) => Math.min(ZOOM_MAX, z + ZOOM_STEP))}>
                <ZoomInIcon />
              </Button>
              <Button variant="outline" size="sm" aria-label="Zoom out" title="Zoom out" onClick={() => setZoom((z) => Math.max(ZOOM_MIN, z - ZOOM_STEP))}>
                <ZoomOutIcon />
              </Button>
              <Button variant="outline" size="sm" aria-label="Rotate" title="Rotate" onClick={() => setRotation((r) => (r + 90) % 360)}>
                <RotateCwIcon />
              </Button>
            </>
          )}
          <div className="ml-auto flex gap-2">
            <Button variant="outline" size="sm" onClick={() => onDownload(item)}>
              <DownloadIcon /> Download
            </Button>
            <Button variant="destructive" size="sm" onClick={() => onDelete(item)}>
              <Trash2Icon /> Delete
            </Button>
          </div>
        </div>
      </div>
    </DialogContent>
  );
}
