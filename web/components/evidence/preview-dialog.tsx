"use client";

import { DownloadIcon, FileIcon, RotateCwIcon, Trash2Icon, ZoomInIcon, ZoomOutIcon } from "lucide-react";
import { useEffect, useState, type CSSProperties } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { errorText, readItemBlob } from "@/lib/evidence/actions";
import { KIND_LABELS } from "@/lib/evidence/display";
import { formatDateTime, formatFileSize } from "@/lib/format";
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

  // Keeps the media's shape: at most 75% of the window high, the dialog as
  // wide as that needs, never more than 92% of the window.
  const popupStyle: CSSProperties = sized ? { width: `min(92vw, calc(75vh * ${ratio} + 4rem))`, maxWidth: "92vw" } : { maxWidth: "min(92vw, 48rem)" };
  const boxStyle: CSSProperties = sized ? { aspectRatio: `${item.width} / ${item.height}`, maxHeight: "75vh" } : {};

  return (
    <DialogContent data-slot="evidence-preview" style={popupStyle} className="max-h-[92vh] grid-rows-[auto_minmax(0,1fr)_auto] overflow-y-auto sm:max-w-none">
      <DialogHeader className="min-w-0 pr-6">
        <DialogTitle className="truncate" title={item.name}>
          {item.name}
        </DialogTitle>
        <DialogDescription className="sr-only">Preview of the file</DialogDescription>
      </DialogHeader>

      <div data-slot="preview-media" style={boxStyle} className="flex w-full min-w-0 items-center justify-center overflow-hidden rounded-md bg-muted/40">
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
            className="max-h-full max-w-full object-contain transition-transform"
            style={{ transform: `scale(${zoom}) rotate(${rotation}deg)` }}
          />
        )}
        {content.state === "ready" && item.kind === "video" && (
          <video src={content.url} controls className="max-h-full max-w-full" />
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

      <div className="flex flex-col gap-3">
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
