"use client";

import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { KanbanCard } from "@/lib/kanban/cards";

export function RecycleBinDialog({
  open,
  onOpenChange,
  cards,
  onRestore,
  onDeleteForever,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  cards: readonly KanbanCard[];
  onRestore: (id: string) => void;
  onDeleteForever: (id: string) => Promise<void>;
}) {
  // One deletion at a time per card, so a double click deletes nothing twice.
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(new Set());
  const deleteForever = async (id: string) => {
    setDeleting((current) => new Set(current).add(id));
    try {
      await onDeleteForever(id);
    } finally {
      setDeleting((current) => {
        const next = new Set(current);
        next.delete(id);
        return next;
      });
    }
  };
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[calc(100%-2rem)] overflow-y-auto sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Recycle Bin</DialogTitle>
          <DialogDescription>Deleted tasks are kept for 30 days, then permanently removed.</DialogDescription>
        </DialogHeader>
        {cards.length === 0 ? (
          <p className="py-4 text-center text-sm text-muted-foreground">Nothing here.</p>
        ) : (
          <ul className="grid gap-2" aria-label="Deleted tasks">
            {cards.map((card) => (
              <li key={card.id} data-binned-id={card.id} className="flex items-center gap-2 rounded-md border border-border px-3 py-2 text-sm">
                <span className="min-w-0 flex-1 truncate">{card.title}</span>
                <Button size="sm" variant="outline" onClick={() => onRestore(card.id)} disabled={deleting.has(card.id)}>
                  Restore
                </Button>
                <Button size="sm" variant="destructive" onClick={() => void deleteForever(card.id)} disabled={deleting.has(card.id)}>
                  Delete Forever
                </Button>
              </li>
            ))}
          </ul>
        )}
      </DialogContent>
    </Dialog>
  );
}
