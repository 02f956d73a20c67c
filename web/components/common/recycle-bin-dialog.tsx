"use client";

import { Trash2Icon } from "lucide-react";
import { useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { cn } from "@/lib/utils";

export interface BinnedEntry {
  id: string;
  title: string;
}

// The deleted entries of one kind, each to restore or delete for good.
export function RecycleBinDialog<T extends BinnedEntry>({
  open,
  onOpenChange,
  entries,
  description,
  describeForScreenReadersOnly = false,
  listLabel,
  onRestore,
  onDeleteForever,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  entries: readonly T[];
  description: string;
  describeForScreenReadersOnly?: boolean;
  listLabel: string;
  onRestore: (entry: T) => void;
  onDeleteForever: (entry: T) => Promise<unknown> | void;
}) {
  // One deletion at a time per entry, so a quick second click deletes nothing
  // twice. The ref answers at once; the state greys the buttons.
  const running = useRef(new Set<string>());
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(new Set());
  const deleteForever = async (entry: T) => {
    if (running.current.has(entry.id)) return;
    running.current.add(entry.id);
    setDeleting(new Set(running.current));
    try {
      await onDeleteForever(entry);
    } finally {
      running.current.delete(entry.id);
      setDeleting(new Set(running.current));
    }
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[calc(100%-2rem)] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Recycle Bin</DialogTitle>
          <DialogDescription className={cn(describeForScreenReadersOnly && "sr-only")}>{description}</DialogDescription>
        </DialogHeader>
        {entries.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">Nothing here.</p>
        ) : (
          <ul aria-label={listLabel} className="flex max-h-[60vh] flex-col gap-2 overflow-y-auto">
            {entries.map((entry) => (
              <li key={entry.id} data-binned-id={entry.id} className="flex items-center gap-2 rounded-md border border-border p-2">
                <span className="min-w-0 flex-1 truncate text-sm" title={entry.title}>
                  {entry.title}
                </span>
                <Button variant="outline" size="sm" onClick={() => onRestore(entry)} disabled={deleting.has(entry.id)}>
                  Restore
                </Button>
                <Button variant="destructive" size="sm" onClick={() => void deleteForever(entry)} disabled={deleting.has(entry.id)}>
                  <Trash2Icon /> Delete Forever
                </Button>
              </li>
            ))}
          </ul>
        )}
      </DialogContent>
    </Dialog>
  );
}
