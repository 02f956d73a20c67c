"use client";

import {
  AlertTriangleIcon,
  BookOpenIcon,
  BugIcon,
  CheckSquareIcon,
  FlagIcon,
  LayoutListIcon,
  PaperclipIcon,
  PinIcon,
  PinOffIcon,
  PlusIcon,
  SparklesIcon,
  Trash2Icon,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { SearchInput } from "@/components/common/search-input";
import { PageColumn, PageHeader } from "@/components/shell/page-header";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { activityMessages } from "@/lib/activity/messages";
import { errorText } from "@/lib/evidence/actions";
import {
  KANBAN_COLUMNS,
  KANBAN_TILES,
  columnLabel,
  deletedCards,
  dropPosition,
  dueDateLabel,
  getKanbanCards,
  isBeforeToday,
  liveCards,
  moveCard,
  newCardId,
  saveKanbanCards,
  splitExpired,
  summaryCards,
  tileCounts,
  visibleCards,
  type DropPosition,
  type DropTarget,
  type KanbanCard,
  type KanbanFilter,
  type TaskType,
} from "@/lib/kanban/cards";
import { removeAttachmentFiles } from "@/lib/kanban/files";
import { useSettings } from "@/lib/settings/use-settings";
import { logActivity } from "@/lib/stores/activity-store";
import { PRIORITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { RecycleBinDialog } from "@/components/common/recycle-bin-dialog";
import { SummaryDialog } from "./summary-dialog";
import { EMPTY_TASK, TaskDialog, type TaskFields } from "./task-dialog";

const CARD_DRAG_TYPE = "application/x-tevarion-kanban-card";
const HIGHLIGHT_MS = 2500;

export const TASK_TYPE_ICONS: Readonly<Record<TaskType, LucideIcon>> = {
  Task: CheckSquareIcon,
  Bug: BugIcon,
  Story: BookOpenIcon,
  Improvement: SparklesIcon,
};

const TILE_ICONS: Readonly<Record<KanbanFilter, LucideIcon>> = {
  all: LayoutListIcon,
  overdue: AlertTriangleIcon,
  "high-priority": FlagIcon,
  bugs: BugIcon,
  pinned: PinIcon,
};

const BADGE = "inline-flex items-center gap-1 rounded border px-1.5 py-0.5 text-[11px] leading-none font-medium";

type Editing = { kind: "new"; column: string } | { kind: "edit"; id: string };

export function KanbanBoard() {
  // Null until read: the export prerenders the page without local storage.
  const [cards, setCards] = useState<KanbanCard[] | null>(null);
  const latest = useRef<KanbanCard[]>([]);
  const [filter, setFilter] = useState<KanbanFilter>("all");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<Editing | null>(null);
  const [confirmId, setConfirmId] = useState<string | null>(null);
  const [binOpen, setBinOpen] = useState(false);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [highlight, setHighlight] = useState<{ id: string; at: number } | null>(null);
  const [ringed, setRinged] = useState<string | null>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const [marker, setMarker] = useState<{ cardId: string; position: DropPosition } | { column: string } | null>(null);
  const { settings, loaded: settingsLoaded } = useSettings();

  // Every change writes the whole board back at once.
  const commit = useCallback((next: KanbanCard[]) => {
    latest.current = next;
    setCards(next);
    try {
      saveKanbanCards(next);
    } catch (error) {
      toast.error(`Couldn't save your change: ${errorText(error)}`);
    }
  }, []);

  const highlightCard = useCallback((id: string) => setHighlight({ id, at: Date.now() }), []);

  useEffect(() => {
    const read = getKanbanCards();
    const { kept, expired } = splitExpired(read, Date.now());
    latest.current = kept;
    setCards(kept);
    if (expired.length > 0) {
      commit(kept);
      for (const card of expired) {
        removeAttachmentFiles(card.attachments).catch((error) => toast.error(`Couldn't delete the files of "${card.title}": ${errorText(error)}`));
      }
    }
    const wanted = new URLSearchParams(window.location.search).get("task");
    if (wanted && kept.some((card) => card.id === wanted && card.deletedAt === null)) highlightCard(wanted);
  }, [commit, highlightCard]);

  useEffect(() => {
    if (!highlight) return;
    const tile = Array.from(document.querySelectorAll<HTMLElement>("[data-card-id]")).find((element) => element.dataset.cardId === highlight.id);
    tile?.scrollIntoView({ behavior: "smooth", block: "nearest" });
    setRinged(highlight.id);
    const timer = setTimeout(() => setRinged(null), HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [highlight]);

  const now = new Date();
  const board = cards ?? [];
  const counts = tileCounts(board, now);
  const shown = visibleCards(board, filter, search, now);
  const binned = deletedCards(board);
  const narrowed = filter !== "all" || search.trim() !== "";

  const change = (id: string, update: (card: KanbanCard) => KanbanCard) =>
    commit(latest.current.map((card) => (card.id === id ? update(card) : card)));
  const find = (id: string) => latest.current.find((card) => card.id === id);

  const saveTask = (fields: TaskFields) => {
    if (!editing) return;
    if (editing.kind === "edit") {
      change(editing.id, (card) => ({ ...card, ...fields }));
    } else {
      // Members in stored order.
      const card: KanbanCard = {
        id: newCardId(),
        title: fields.title,
        notes: fields.notes,
        taskType: fields.taskType,
        priority: fields.priority,
        labels: fields.labels,
        dueDate: fields.dueDate,
        column: editing.column,
        createdAt: new Date().toISOString(),
        evidenceIds: fields.evidenceIds,
        attachments: fields.attachments,
        pinned: false,
        deletedAt: null,
      };
      commit([...latest.current, card]);
      highlightCard(card.id);
      void logActivity(activityMessages.kanbanTaskCreated(card.title));
    }
    setEditing(null);
  };

  const recycle = (id: string) => {
    const card = find(id);
    if (!card) return;
    change(id, (current) => ({ ...current, deletedAt: new Date().toISOString() }));
    if (editing?.kind === "edit" && editing.id === id) setEditing(null);
    void logActivity(activityMessages.kanbanTaskRecycled(card.title));
  };

  const restore = (id: string) => {
    const card = find(id);
    if (!card) return;
    change(id, (current) => ({ ...current, deletedAt: null }));
    void logActivity(activityMessages.kanbanTaskRestored(card.title));
  };

  // Bytes first: a card whose files cannot be deleted stays in the bin.
  const deleteForever = async (id: string) => {
    const card = find(id);
    if (!card) return;
    try {
      await removeAttachmentFiles(card.attachments);
    } catch (error) {
      toast.error(`Couldn't delete "${card.title}": ${errorText(error)}`);
      return;
    }
    commit(latest.current.filter((entry) => entry.id !== id));
    void logActivity(activityMessages.kanbanTaskDeletedForever(card.title));
  };

  const drop = (target: DropTarget) => {
    const id = dragging;
    setDragging(null);
    setMarker(null);
    if (!id) return;
    const result = moveCard(latest.current, id, target);
    if (!result) return;
    commit(result.cards);
    highlightCard(id);
    if (result.columnChanged) void logActivity(activityMessages.kanbanTaskMoved(result.moved.title, columnLabel(result.moved.column)));
  };

  const editingCard = editing?.kind === "edit" ? board.find((card) => card.id === editing.id) : undefined;
  const initial: TaskFields | null = !editing ? null : editing.kind === "new" ? EMPTY_TASK : editingCard ? fieldsOf(editingCard) : null;
  const confirming = confirmId ? board.find((card) => card.id === confirmId) : undefined;
  const summaryInput = useMemo(() => () => summaryCards(latest.current), []);

  return (
    <PageColumn className="flex flex-col gap-4 pb-20">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <PageHeader title="Kanban" />
          <p className="text-sm text-muted-foreground">Lightweight kanban for internal QA task notes and progress.</p>
        </div>
        <Tooltip>
          <TooltipTrigger
            render={
              <Button variant="outline" disabled={liveCards(board).length === 0} onClick={() => setSummaryOpen(true)}>
                <SparklesIcon />
                Summarize
                <span className="rounded bg-primary/15 px-1 text-[10px] font-semibold text-primary">AI</span>
              </Button>
            }
          />
          <TooltipContent>Uses AI to summarize the board. Consumes your AI provider&apos;s tokens.</TooltipContent>
        </Tooltip>
      </div>

      <div className="grid grid-cols-5 gap-2" role="group" aria-label="Filters">
        {[{ filter: "all" as const, label: "Total Tasks" }, ...KANBAN_TILES].map((tile) => {
          const Icon = TILE_ICONS[tile.filter];
          const active = filter === tile.filter;
          return (
            <button
              key={tile.filter}
              type="button"
              aria-pressed={active}
              data-tile={tile.filter}
              onClick={() => setFilter(active ? "all" : tile.filter)}
              className={cn(
                "flex min-w-0 flex-col items-start gap-0.5 rounded-lg border border-border bg-card px-3 py-2 text-left transition-colors hover:bg-accent",
                active && "border-primary bg-primary/10",
              )}
            >
              <span className="flex w-full items-start gap-1 text-xs leading-tight text-muted-foreground">
                <Icon aria-hidden className="size-3.5 shrink-0" />
                <span className="min-w-0">{tile.label}</span>
              </span>
              <span className="text-xl font-semibold tabular-nums">{counts[tile.filter]}</span>
            </button>
          );
        })}
      </div>

      <SearchInput value={search} onChange={setSearch} placeholder="Search tasks..." aria-label="Search tasks" containerClassName="max-w-sm" />

      <div className="grid grid-cols-3 gap-2">
        {KANBAN_COLUMNS.map((column) => {
          const inColumn = shown.filter((card) => card.column === column.id);
          const onColumnDragOver = (event: DragEvent<HTMLElement>) => {
            if (!dragging) return;
            event.preventDefault();
            event.dataTransfer.dropEffect = "move";
            if (!(marker && "column" in marker && marker.column === column.id)) setMarker({ column: column.id });
          };
          return (
            <section
              key={column.id}
              aria-label={column.label}
              data-column={column.id}
              onDragEnter={onColumnDragOver}
              onDragOver={onColumnDragOver}
              onDrop={(event) => {
                event.preventDefault();
                drop({ kind: "column", column: column.id });
              }}
              className={cn(
                "flex min-h-64 min-w-0 flex-col gap-2 rounded-lg border border-border bg-muted/40 p-2",
                marker && "column" in marker && marker.column === column.id && "border-primary",
              )}
            >
              <header className="flex items-center gap-1 px-1">
                <h2 className="truncate text-sm font-semibold whitespace-nowrap">{column.label}</h2>
                <span className="shrink-0 rounded-full bg-secondary px-1.5 text-xs tabular-nums text-secondary-foreground">{inColumn.length}</span>
                <Button
                  variant="ghost"
                  size="icon-sm"
                  className="ml-auto size-6 shrink-0"
                  aria-label={`Add card to ${column.label}`}
                  onClick={() => setEditing({ kind: "new", column: column.id })}
                >
                  <PlusIcon />
                </Button>
              </header>
              {inColumn.length === 0 ? (
                <p className="px-1 py-6 text-center text-xs text-muted-foreground">
                  {narrowed ? "No tasks match your filters" : "No tasks here yet"}
                </p>
              ) : (
                <ul className="flex flex-col gap-2">
                  {inColumn.map((card) => (
                    <CardTile
                      key={card.id}
                      card={card}
                      now={now}
                      ringed={ringed === card.id}
                      dragging={dragging === card.id}
                      marker={marker && "cardId" in marker && marker.cardId === card.id ? marker.position : null}
                      onOpen={() => setEditing({ kind: "edit", id: card.id })}
                      onTogglePin={() => change(card.id, (current) => ({ ...current, pinned: !current.pinned }))}
                      onDelete={() => setConfirmId(card.id)}
                      onDragStart={() => setDragging(card.id)}
                      onDragEnd={() => {
                        setDragging(null);
                        setMarker(null);
                      }}
                      onDragOverCard={(position) => {
                        if (!dragging) return false;
                        if (!(marker && "cardId" in marker && marker.cardId === card.id && marker.position === position)) {
                          setMarker({ cardId: card.id, position });
                        }
                        return true;
                      }}
                      onDropOnCard={(position) => drop({ kind: "card", cardId: card.id, position })}
                    />
                  ))}
                </ul>
              )}
            </section>
          );
        })}
      </div>

      <Tooltip>
        <TooltipTrigger
          render={
            <button
              type="button"
              data-slot="recycle-bin-button"
              aria-label="Recycle Bin"
              onClick={() => setBinOpen(true)}
              className="fixed right-6 bottom-(--bin-offset-bottom) z-30 flex size-12 items-center justify-center rounded-full border border-border bg-background shadow-lg transition-colors hover:bg-accent"
            >
              <Trash2Icon className="size-5" />
              {binned.length > 0 && (
                <span className="absolute -top-1 -right-1 min-w-5 rounded-full bg-destructive px-1 text-center text-[11px] leading-5 font-semibold text-destructive-foreground tabular-nums">
                  {binned.length}
                </span>
              )}
            </button>
          }
        />
        <TooltipContent side="left">{`Recycle Bin${binned.length > 0 ? ` (${binned.length})` : ""}`}</TooltipContent>
      </Tooltip>

      <TaskDialog
        initial={initial}
        editing={editing?.kind === "edit"}
        onSave={saveTask}
        onClose={() => setEditing(null)}
        onDelete={editing?.kind === "edit" ? () => setConfirmId(editing.id) : undefined}
      />
      <ConfirmDialog
        open={confirming !== undefined}
        onOpenChange={(open) => !open && setConfirmId(null)}
        title="Move this task to the Recycle Bin?"
        description={`"${confirming?.title ?? ""}" will move to the Recycle Bin, where it's kept for 30 days before permanent removal.`}
        confirmLabel="Move to Recycle Bin"
        onConfirm={() => confirmId && recycle(confirmId)}
      />
      <RecycleBinDialog
        open={binOpen}
        onOpenChange={setBinOpen}
        entries={binned}
        description="Deleted tasks are kept for 30 days, then permanently removed."
        listLabel="Deleted tasks"
        onRestore={(card) => restore(card.id)}
        onDeleteForever={(card) => deleteForever(card.id)}
      />
      <SummaryDialog open={summaryOpen} onOpenChange={setSummaryOpen} cards={summaryInput} settings={settings} settingsLoaded={settingsLoaded} />
    </PageColumn>
  );
}

function fieldsOf(card: KanbanCard): TaskFields {
  const { title, notes, taskType, priority, labels, dueDate, evidenceIds, attachments } = card;
  return { title, notes, taskType, priority, labels, dueDate, evidenceIds, attachments };
}

function CardTile({
  card,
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
  now: Date;
  ringed: boolean;
  dragging: boolean;
  marker: DropPosition | null;
  onOpen: () => void;
  onTogglePin: () => void;
  onDelete: () => void;
  onDragStart: () => void;
  onDragEnd: () => void;
  onDragOverCard: (position: DropPosition) => boolean;
  onDropOnCard: (position: DropPosition) => void;
}) {
  const TypeIcon = TASK_TYPE_ICONS[card.taskType];
  const files = card.attachments.length + card.evidenceIds.length;
  const positionOf = (event: DragEvent<HTMLElement>) => dropPosition(event.clientY, event.currentTarget.getBoundingClientRect());
  const onDragOver = (event: DragEvent<HTMLElement>) => {
    // Cards never count as their column's free area.
    event.stopPropagation();
    if (!onDragOverCard(positionOf(event))) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
  };
  return (
    <li
      data-card-id={card.id}
      data-highlighted={ringed || undefined}
      draggable
      tabIndex={0}
      onClick={onOpen}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          onOpen();
        }
      }}
      onDragStart={(event) => {
        event.dataTransfer.setData(CARD_DRAG_TYPE, card.id);
        event.dataTransfer.effectAllowed = "move";
        onDragStart();
      }}
      onDragEnd={onDragEnd}
      onDragEnter={onDragOver}
      onDragOver={onDragOver}
      onDrop={(event) => {
        event.preventDefault();
        event.stopPropagation();
        onDropOnCard(positionOf(event));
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
            onTogglePin();
          }}
          className={cn(
            "rounded p-0.5 text-muted-foreground hover:text-foreground",
            card.pinned ? "text-primary" : "opacity-0 group-focus-within:opacity-100 group-hover:opacity-100",
          )}
        >
          {card.pinned ? <PinOffIcon className="size-3.5" /> : <PinIcon className="size-3.5" />}
        </button>
        <button
          type="button"
          aria-label="Delete card"
          onClick={(event) => {
            event.stopPropagation();
            onDelete();
          }}
          className="rounded p-0.5 text-muted-foreground opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:text-destructive"
        >
          <Trash2Icon className="size-3.5" />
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
}
