"use client";

import { MoreHorizontalIcon, UploadIcon } from "lucide-react";
import { useFileDrop } from "@/components/common/use-file-drop";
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
import { fileTypeLabel } from "@/lib/evidence/display";
import { formatDateTime, formatFileSize } from "@/lib/format";
import type { EvidenceItem } from "@/lib/types/evidence";
import { cn } from "@/lib/utils";
import { ItemThumbnail } from "./kind-icon";

export interface FileRowActions {
  onOpen: (item: EvidenceItem) => void;
  onMove: (item: EvidenceItem) => void;
  onDuplicate: (item: EvidenceItem) => void;
  onDownload: (item: EvidenceItem) => void;
  onDelete: (item: EvidenceItem) => void;
}

export function FilesTab({ items, onFiles, actions }: { items: EvidenceItem[]; onFiles: (files: File[]) => void; actions: FileRowActions }) {
  const { over, handlers } = useFileDrop(onFiles);
  // The rows share one menu, each handing it its file.
  const menu = useDropdownMenuHandle<EvidenceItem>();
  return (
    <div
      data-slot="evidence-drop-zone"
      data-drag-over={over || undefined}
      {...handlers}
      className={cn("min-h-48 rounded-md transition-shadow", over && "ring-2 ring-primary ring-offset-2 ring-offset-background")}
    >
      {items.length === 0 ? (
        <div className="flex min-h-48 flex-col items-center justify-center gap-2 rounded-md border border-dashed border-border text-center">
          <UploadIcon aria-hidden className="size-8 text-muted-foreground" />
          <p className="text-sm text-muted-foreground">No files yet. Drag &amp; drop, or click Add Files.</p>
        </div>
      ) : (
        <div className="overflow-x-auto rounded-md border border-border">
          <table aria-label="Files" className="w-full table-fixed text-sm">
            <colgroup>
              <col />
              <col className="w-[5.75rem]" />
              <col className="w-16" />
              <col className="w-[7.75rem]" />
              <col className="w-10" />
            </colgroup>
            <thead className="bg-muted/40 text-left text-xs text-muted-foreground">
              <tr>
                <th className="px-2 py-1.5 font-medium">Name</th>
                <th className="px-2 py-1.5 font-medium">Type</th>
                <th className="px-2 py-1.5 font-medium">Size</th>
                <th className="px-2 py-1.5 font-medium">Added On</th>
                <th className="px-2 py-1.5 font-medium">
                  <span className="sr-only">Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {items.map((item) => (
                <FileRow key={item.id} item={item} actions={actions} menu={menu} />
              ))}
            </tbody>
          </table>
          <SharedDropdownMenu handle={menu}>
            {(item) => (
              <DropdownMenuContent align="end">
                <DropdownMenuItem onClick={() => actions.onMove(item)}>Move</DropdownMenuItem>
                <DropdownMenuItem onClick={() => actions.onDuplicate(item)}>Duplicate</DropdownMenuItem>
                <DropdownMenuItem onClick={() => actions.onDownload(item)}>Download</DropdownMenuItem>
                <DropdownMenuSeparator />
                <DropdownMenuItem variant="destructive" onClick={() => actions.onDelete(item)}>
                  Delete
                </DropdownMenuItem>
              </DropdownMenuContent>
            )}
          </SharedDropdownMenu>
        </div>
      )}
    </div>
  );
}

function FileRow({ item, actions, menu }: { item: EvidenceItem; actions: FileRowActions; menu: DropdownMenuHandle<EvidenceItem> }) {
  return (
    <tr
      data-item-id={item.id}
      tabIndex={0}
      onClick={() => actions.onOpen(item)}
      onKeyDown={(event) => {
        if (event.key === "Enter" && event.target === event.currentTarget) actions.onOpen(item);
      }}
      className="cursor-pointer border-t border-border outline-none hover:bg-muted/40 focus-visible:bg-muted/60"
    >
      <td className="px-2 py-1.5">
        <div className="flex min-w-0 items-center gap-2">
          <ItemThumbnail item={item} className="size-8" />
          <span className="truncate" title={item.name}>
            {item.name}
          </span>
        </div>
      </td>
      <td className="truncate px-2 py-1.5 text-xs text-muted-foreground" title={item.mimeType}>
        {fileTypeLabel(item)}
      </td>
      <td className="px-2 py-1.5 text-xs whitespace-nowrap tabular-nums">{formatFileSize(item.size)}</td>
      <td className="truncate px-2 py-1.5 text-xs text-muted-foreground">{formatDateTime(item.createdAt)}</td>
      <td className="px-1 py-1" onClick={(event) => event.stopPropagation()}>
        <DropdownMenuTrigger handle={menu} payload={item} aria-label={`Actions for ${item.name}`} render={<Button variant="ghost" size="icon-sm" />}>
          <MoreHorizontalIcon />
        </DropdownMenuTrigger>
      </td>
    </tr>
  );
}
