"use client";

import { BookOpenIcon, BugIcon, CheckSquareIcon, PaperclipIcon, PinIcon, PinOffIcon, SparklesIcon, Trash2Icon, type LucideIcon } from "lucide-react";
import { memo, useState, type DragEvent } from "react";
import { dropPosition, dueDateLabel, isBeforeToday, type DropPosition, type KanbanCard, type TaskType } from "@/lib/kanban/cards";
import { PRIORITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { cn } from "@/lib/utils";

const CARD_DRAG_TYPE = "application/x-tevarion-kanban-card";

export const TASK_TYPE_ICONS: Readonly<Record<TaskType, LucideIcon>> = {
  Task: CheckSquareIcon,
  Bug: BugIcon,
  Story: BookOpenIcon,
  Improvement: SparklesIcon,
};

// Stands in for a hidden button's icon, at its size.
const ICON_SPACE = <span aria-hidden className="block size-3.5" />;

const BADGE = "inline-flex items-center gap-1 rounded border px-1.5 py-0.5 text-[11px] leading-none font-medium";

// Redrawn only when what it shows changes: a search redraws its column on
// each keystroke, and the cards it keeps need not follow.
export const CardTile = memo(function CardTile({
  card,
  index,
  measure,
  hidden,
  now,
  ringed,
  dragging,
  marker,
  onOpen,
  onTogglePin,
  onDelete,
  onDragStart,
  onDragEnd,
  onDragOverCard,
  onDropOnCard,
}: {
  card: KanbanCard;
  // Its place in the column, for the list that draws only the cards in view.
  index: number;
  measure: (element: HTMLElement | null) => void;
  // Kept drawn out of view while it is dragged.
  hidden: boolean;
  now: Date;
  ringed: boolean;
  dragging: boolean;
  marker: DropPosition | null;
  onOpen: (id: string) => void;
  onTogglePin: (id: string) => void;
  onDelete: (id: string) => void;
  onDragStart: (id: string) => void;
  onDragEnd: () => void;
  onDragOverCard: (id: string, position: DropPosition) => boolean;
  onDropOnCard: (id: string, position: DropPosition) => void;
}) {
  const TypeIcon = TASK_TYPE_ICONS[card.taskType];
  // The pin and delete icons show only on hover or focus: a search mounts
  // cards by the dozen, and they are a third of a card's nodes until then.
  const [armed, setArmed] = useState(false);
  const arm = () => setArmed(true);
  const files = card.attachments.length + card.evidenceIds.length;
  const positionOf = (event: DragEvent<HTMLElement>) => dropPosition(event.clientY, event.currentTarget.getBoundingClientRect());
  const onDragOver = (event: DragEvent<HTMLElement>) => {
    // Cards never count as their column's free area.
    event.stopPropagation();
    if (!onDragOverCard(card.id, positionOf(event))) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
  };
  return (
    <li
      ref={hidden ? undefined : measure}
      data-index={index}
      data-card-id={card.id}
      data-highlighted={ringed || undefined}
      draggable
      tabIndex={0}
      hidden={hidden || undefined}
      onPointerEnter={armed ? undefined : arm}
      onFocus={armed ? undefined : arm}
      onClick={() => onOpen(card.id)}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          onOpen(card.id);
        }
      }}
      onDragStart={(event) => {
        event.dataTransfer.setData(CARD_DRAG_TYPE, card.id);
        event.dataTransfer.effectAllowed = "move";
        onDragStart(card.id);
      }}
      onDragEnd={onDragEnd}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDrop={(event) => {
        event.preventDefault();
        event.stopPropagation();
        onDropOnCard(card.id, positionOf(event));
      }}
      className={cn(
        "group relative flex cursor-pointer flex-col gap-1.5 rounded-md border border-border bg-background p-2 text-sm shadow-xs outline-none select-none hover:border-primary/50 focus-visible:ring-2 focus-visible:ring-ring",
        card.pinned && "border-primary/40",
        ringed && "ring-2 ring-primary",
        dragging && "opacity-50",
      )}
    >
      {marker && (
        <span
          aria-hidden
          data-slot="drop-marker"
          className={cn("absolute inset-x-0 h-0.5 rounded bg-primary", marker === "before" ? "-top-1.5" : "-bottom-1.5")}
        />
      )}
      <div className="flex items-start gap-1">
        <span className="min-w-0 flex-1 font-medium break-words">{card.title}</span>
        <button
          type="button"
          aria-label={card.pinned ? "Unpin card" : "Pin card to top"}
          onClick={(event) => {
            event.stopPropagation();
            onTogglePin(card.id);
          }}
          className={cn(
            "rounded p-0.5 text-muted-foreground hover:text-foreground",
            card.pinned ? "text-primary" : "opacity-0 group-focus-within:opacity-100 group-hover:opacity-100",
          )}
        >
          {card.pinned ? <PinOffIcon className="size-3.5" /> : armed ? <PinIcon className="size-3.5" /> : ICON_SPACE}
        </button>
        <button
          type="button"
          aria-label="Delete card"
          onClick={(event) => {
            event.stopPropagation();
            onDelete(card.id);
          }}
          className="rounded p-0.5 text-muted-foreground opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:text-destructive"
        >
          {armed ? <Trash2Icon className="size-3.5" /> : ICON_SPACE}
        </button>
      </div>
      {card.notes !== "" && <p className="line-clamp-3 text-xs whitespace-pre-wrap text-muted-foreground">{card.notes}</p>}
      <div className="flex flex-wrap gap-1">
        <span className={cn(BADGE, "border-border text-muted-foreground")}>
          <TypeIcon aria-hidden className="size-3" />
          {card.taskType}
        </span>
        <span className={cn(BADGE, PRIORITY_BADGE_CLASSES[card.priority])}>{card.priority}</span>
        {card.labels.map((label) => (
          <span key={label} className={cn(BADGE, "border-transparent bg-secondary text-secondary-foreground")}>
            {label}
          </span>
        ))}
        {files > 0 && (
          <span className={cn(BADGE, "border-border text-muted-foreground")} aria-label={`${files} attached`}>
            <PaperclipIcon aria-hidden className="size-3" />
            {files}
          </span>
        )}
        {card.dueDate && (
          <span
            data-slot="due-date"
            data-past={isBeforeToday(card.dueDate, now) || undefined}
            className={cn(BADGE, isBeforeToday(card.dueDate, now) ? "border-destructive/30 text-destructive" : "border-border text-muted-foreground")}
          >
            {dueDateLabel(card.dueDate)}
          </span>
        )}
      </div>
    </li>
  );
});
