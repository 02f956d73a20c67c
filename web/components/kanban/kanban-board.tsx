"use client";

import { memo, useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { PageColumn } from "@/components/shell/page-header";
import { activityMessages } from "@/lib/activity/messages";
import {
  columnLabel,
  deletedCards,
  liveCards,
  moveCard,
  newCardId,
  summaryCards,
  tileCounts,
  visibleCards,
  type DropTarget,
  type KanbanCard,
  type KanbanFilter,
} from "@/lib/kanban/cards";
import { addKanbanCard, changeKanbanCard, commitKanban, currentKanbanCards, deleteKanbanCardForever } from "@/lib/kanban/kanban-store";
import { useKanbanCards } from "@/lib/kanban/use-kanban";
import { useSettings } from "@/lib/settings/use-settings";
import { logActivity } from "@/lib/stores/activity-store";
import { KanbanColumns, type ColumnsProps, type DropMarker } from "./kanban-columns";
import { KanbanRecycleBin, RecycleBinButton, RecycleConfirmDialog } from "./kanban-dialogs";
import { KanbanHeader, KanbanToolbar } from "./kanban-toolbar";
import { SummaryDialog } from "./summary-dialog";
import { EMPTY_TASK, TaskDialog, type TaskFields } from "./task-dialog";

const HIGHLIGHT_MS = 2500;
const NO_CARDS: readonly KanbanCard[] = [];

type Editing = { kind: "new"; column: string } | { kind: "edit"; id: string };

export function KanbanBoard() {
  // Null until read: the export prerenders the page without local storage.
  const cards = useKanbanCards();
  const [filter, setFilter] = useState<KanbanFilter>("all");
  const [editing, setEditing] = useState<Editing | null>(null);
  const [confirmId, setConfirmId] = useState<string | null>(null);
  const [binOpen, setBinOpen] = useState(false);
  const [summaryOpen, setSummaryOpen] = useState(false);
  const [highlight, setHighlight] = useState<{ id: string; at: number } | null>(null);
  const [ringed, setRinged] = useState<string | null>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const [marker, setMarker] = useState<DropMarker | null>(null);
  const { settings, loaded: settingsLoaded } = useSettings();

  const highlightCard = useCallback((id: string) => setHighlight({ id, at: Date.now() }), []);

  // The card asked for in the address, once the board is read.
  const loaded = cards !== null;
  const askedFor = useRef(false);
  useEffect(() => {
    if (!loaded || askedFor.current) return;
    askedFor.current = true;
    const wanted = new URLSearchParams(window.location.search).get("task");
    if (wanted && currentKanbanCards().some((card) => card.id === wanted && card.deletedAt === null)) highlightCard(wanted);
  }, [loaded, highlightCard]);

  useEffect(() => {
    if (!highlight) return;
    const tile = Array.from(document.querySelectorAll<HTMLElement>("[data-card-id]")).find((element) => element.dataset.cardId === highlight.id);
    tile?.scrollIntoView({ behavior: "smooth", block: "nearest" });
    setRinged(highlight.id);
    const timer = setTimeout(() => setRinged(null), HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [highlight]);

  const board = cards ?? NO_CARDS;
  // Due dates count whole days: the time the board was read is good enough,
  // and the columns need not redraw on each keystroke for a new one.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const now = useMemo(() => new Date(), [board]);
  const counts = useMemo(() => tileCounts(board, now), [board, now]);
  const binned = useMemo(() => deletedCards(board), [board]);

  const find = (id: string) => currentKanbanCards().find((card) => card.id === id);

  const saveTask = (fields: TaskFields) => {
    if (!editing) return;
    if (editing.kind === "edit") {
      changeKanbanCard(editing.id, (card) => ({ ...card, ...fields }));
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
      addKanbanCard(card);
      highlightCard(card.id);
      void logActivity(activityMessages.kanbanTaskCreated(card.title));
    }
    setEditing(null);
  };

  const recycle = (id: string) => {
    const card = find(id);
    if (!card) return;
    changeKanbanCard(id, (current) => ({ ...current, deletedAt: new Date().toISOString() }));
    if (editing?.kind === "edit" && editing.id === id) setEditing(null);
    void logActivity(activityMessages.kanbanTaskRecycled(card.title));
  };

  const restore = (id: string) => {
    const card = find(id);
    if (!card) return;
    changeKanbanCard(id, (current) => ({ ...current, deletedAt: null }));
    void logActivity(activityMessages.kanbanTaskRestored(card.title));
  };

  const deleteForever = async (id: string) => {
    const card = find(id);
    if (!card) return;
    if (await deleteKanbanCardForever(card)) void logActivity(activityMessages.kanbanTaskDeletedForever(card.title));
  };

  const drop = useCallback((target: DropTarget) => {
    const id = dragging;
    setDragging(null);
    setMarker(null);
    if (!id) return;
    const result = moveCard(currentKanbanCards(), id, target);
    if (!result) return;
    commitKanban(result.cards);
    highlightCard(id);
    if (result.columnChanged) void logActivity(activityMessages.kanbanTaskMoved(result.moved.title, columnLabel(result.moved.column)));
  }, [dragging, highlightCard]);
  const addTo = useCallback((column: string) => setEditing({ kind: "new", column }), []);
  const open = useCallback((id: string) => setEditing({ kind: "edit", id }), []);
  const togglePin = useCallback((id: string) => changeKanbanCard(id, (current) => ({ ...current, pinned: !current.pinned })), []);

  const editingCard = editing?.kind === "edit" ? board.find((card) => card.id === editing.id) : undefined;
  const initial: TaskFields | null = !editing ? null : editing.kind === "new" ? EMPTY_TASK : editingCard ? fieldsOf(editingCard) : null;
  const confirming = confirmId ? board.find((card) => card.id === confirmId) : undefined;
  const summaryInput = useMemo(() => () => summaryCards(currentKanbanCards()), []);

  return (
    <PageColumn className="flex flex-col gap-4 pb-20">
      <KanbanHeader canSummarize={liveCards(board).length > 0} onSummarize={() => setSummaryOpen(true)} />
      <SearchedBoard
        board={board}
        counts={counts}
        filter={filter}
        onFilter={setFilter}
        now={now}
        ringed={ringed}
        highlight={highlight}
        dragging={dragging}
        marker={marker}
        onMarker={setMarker}
        onDragging={setDragging}
        onDrop={drop}
        onAdd={addTo}
        onOpen={open}
        onTogglePin={togglePin}
        onDelete={setConfirmId}
      />
      <RecycleBinButton count={binned.length} onOpen={() => setBinOpen(true)} />

      <TaskDialog
        initial={initial}
        editing={editing?.kind === "edit"}
        onSave={saveTask}
        onClose={() => setEditing(null)}
        onDelete={editing?.kind === "edit" ? () => setConfirmId(editing.id) : undefined}
      />
      <RecycleConfirmDialog card={confirming} onClose={() => setConfirmId(null)} onConfirm={() => confirmId && recycle(confirmId)} />
      <KanbanRecycleBin
        open={binOpen}
        onOpenChange={setBinOpen}
        cards={binned}
        onRestore={(card) => restore(card.id)}
        onDeleteForever={(card) => deleteForever(card.id)}
      />
      <SummaryDialog open={summaryOpen} onOpenChange={setSummaryOpen} cards={summaryInput} settings={settings} settingsLoaded={settingsLoaded} />
    </PageColumn>
  );
}

// The search lives here, not in the board: a keystroke redraws the field and
// then the columns, never the board's header and dialogs.
const SearchedBoard = memo(function SearchedBoard({
  board,
  counts,
  filter,
  onFilter,
  ...columns
}: Omit<ColumnsProps, "shown" | "search" | "narrowed"> & {
  board: readonly KanbanCard[];
  counts: Record<KanbanFilter, number>;
  filter: KanbanFilter;
  onFilter: (filter: KanbanFilter) => void;
}) {
  const [search, setSearch] = useState("");
  // The field shows each keystroke at once; the columns follow when they can.
  const query = useDeferredValue(search);
  const { now } = columns;
  const shown = useMemo(() => visibleCards(board, filter, query, now), [board, filter, query, now]);
  const narrowed = filter !== "all" || query.trim() !== "";
  return (
    <>
      <KanbanToolbar counts={counts} filter={filter} onFilter={onFilter} search={search} onSearch={setSearch} />
      <KanbanColumns shown={shown} search={query} narrowed={narrowed} {...columns} />
    </>
  );
});

function fieldsOf(card: KanbanCard): TaskFields {
  const { title, notes, taskType, priority, labels, dueDate, evidenceIds, attachments } = card;
  return { title, notes, taskType, priority, labels, dueDate, evidenceIds, attachments };
}
