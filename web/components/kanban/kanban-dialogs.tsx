"use client";

import { Trash2Icon } from "lucide-react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { RecycleBinDialog } from "@/components/common/recycle-bin-dialog";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { KanbanCard } from "@/lib/kanban/cards";

export function RecycleBinButton({ count, onOpen }: { count: number; onOpen: () => void }) {
  return (
    <Tooltip>
      <TooltipTrigger
        render={
          <button
            type="button"
            data-slot="recycle-bin-button"
            aria-label="Recycle Bin"
            onClick={onOpen}
            className="fixed right-6 bottom-(--bin-offset-bottom) z-30 flex size-12 items-center justify-center rounded-full border border-border bg-background shadow-lg transition-colors hover:bg-accent"
          >
            <Trash2Icon className="size-5" />
            {count > 0 && (
              <span className="absolute -top-1 -right-1 min-w-5 rounded-full bg-destructive px-1 text-center text-[11px] leading-5 font-semibold text-destructive-foreground tabular-nums">
                {count}
              </span>
            )}
          </button>
        }
      />
      <TooltipContent side="left">{`Recycle Bin${count > 0 ? ` (${count})` : ""}`}</TooltipContent>
    </Tooltip>
  );
}

export function RecycleConfirmDialog({ card, onClose, onConfirm }: { card: KanbanCard | undefined; onClose: () => void; onConfirm: () => void }) {
  return (
    <ConfirmDialog
      open={card !== undefined}
      onOpenChange={(open) => !open && onClose()}
      title="Move this task to the Recycle Bin?"
      description={`"${card?.title ?? ""}" will move to the Recycle Bin, where it's kept for 30 days before permanent removal.`}
      confirmLabel="Move to Recycle Bin"
      onConfirm={onConfirm}
    />
  );
}

export function KanbanRecycleBin({
  open,
  onOpenChange,
  cards,
  onRestore,
  onDeleteForever,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  cards: KanbanCard[];
  onRestore: (card: KanbanCard) => void;
  onDeleteForever: (card: KanbanCard) => Promise<unknown>;
}) {
  return (
    <RecycleBinDialog
      open={open}
      onOpenChange={onOpenChange}
      entries={cards}
      description="Deleted tasks are kept for 30 days, then permanently removed."
      listLabel="Deleted tasks"
      onRestore={onRestore}
      onDeleteForever={onDeleteForever}
    />
  );
}
