"use client";

import { PlusIcon } from "lucide-react";
import { memo, useCallback, useEffect, useRef, type DragEvent } from "react";
import { outsideRange, useWindowRows } from "@/components/common/window-rows";
import { Button } from "@/components/ui/button";
import { KANBAN_COLUMNS, type DropPosition, type DropTarget, type KanbanCard } from "@/lib/kanban/cards";
import { cn } from "@/lib/utils";
import { CardTile } from "./kanban-card";

// A card with a line of notes and one row of badges, until cards are
// measured: then their mean, as a narrow window wraps titles and badges to
// twice that, and each card estimated short draws one more on a keystroke.
const CARD_HEIGHT = 84;
const CARD_GAP = 8;
// Cards drawn past the window's edges: about two hundred pixels. A narrowing
// keystroke of the search draws them all anew, and at 800 x 600 four a side
// were most of the cards it mounted.
const CARD_OVERSCAN = 2;

export type DropMarker = { cardId: string; position: DropPosition } | { column: string };

export interface ColumnsProps {
  shown: readonly KanbanCard[];
  // The search the shown cards were filtered by.
  search: string;
  narrowed: boolean;
  now: Date;
  ringed: string | null;
  highlight: { id: string; at: number } | null;
  dragging: string | null;
  marker: DropMarker | null;
  onMarker: (marker: DropMarker | null) => void;
  onDragging: (id: string | null) => void;
  onDrop: (target: DropTarget) => void;
  onAdd: (column: string) => void;
  onOpen: (id: string) => void;
  onTogglePin: (id: string) => void;
  onDelete: (id: string) => void;
}

function meanSize(sizes: ReadonlyMap<unknown, number>): number | null {
  if (sizes.size === 0) return null;
  let total = 0;
  for (const size of sizes.values()) total += size;
  return Math.round(total / sizes.size);
}

// Kept from redrawing while only the search field changes.
export const KanbanColumns = memo(function KanbanColumns(props: ColumnsProps) {
  return (
    <div data-slot="kanban-columns" data-search={props.search} className="grid grid-cols-3 gap-2">
      {KANBAN_COLUMNS.map((column) => (
        <KanbanColumn key={column.id} column={column} cards={props.shown.filter((card) => card.column === column.id)} {...props} />
      ))}
    </div>
  );
});

function KanbanColumn({
  column,
  cards,
  narrowed,
  now,
  ringed,
  highlight,
  dragging,
  marker,
  onMarker,
  onDragging,
  onDrop,
  onAdd,
  onOpen,
  onTogglePin,
  onDelete,
}: ColumnsProps & { column: (typeof KANBAN_COLUMNS)[number]; cards: KanbanCard[] }) {
  const dragIndex = dragging === null ? -1 : cards.findIndex((card) => card.id === dragging);
  const estimate = useRef(CARD_HEIGHT);
  // Hundreds of cards take the page thread for a second on every keystroke
  // of a search; only those near the window are drawn.
  const rows = useWindowRows<HTMLUListElement>({
    count: cards.length,
    estimateSize: useCallback(() => estimate.current, []),
    getItemKey: useCallback((index: number) => cards[index].id, [cards]),
    spacer: "li",
    gap: CARD_GAP,
    keep: dragIndex < 0 ? null : dragIndex,
    urgent: false,
    overscan: CARD_OVERSCAN,
  });

  const { virtualizer } = rows;
  estimate.current = meanSize(virtualizer.itemSizeCache) ?? CARD_HEIGHT;

  // A highlighted card out of view is brought near first, so it is drawn.
  useEffect(() => {
    if (!highlight) return;
    const index = cards.findIndex((card) => card.id === highlight.id);
    if (index >= 0 && outsideRange(rows, index)) virtualizer.scrollToIndex(index, { align: "center" });
    // Only a new highlight moves the board.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [highlight]);

  // The same callbacks for every card, so a card's memo holds.
  const onDragEnd = useCallback(() => {
    onDragging(null);
    onMarker(null);
  }, [onDragging, onMarker]);
  const onDragOverCard = useCallback(
    (cardId: string, position: DropPosition) => {
      if (!dragging) return false;
      if (!(marker && "cardId" in marker && marker.cardId === cardId && marker.position === position)) onMarker({ cardId, position });
      return true;
    },
    [dragging, marker, onMarker],
  );
  const onDropOnCard = useCallback((cardId: string, position: DropPosition) => onDrop({ kind: "card", cardId, position }), [onDrop]);

  const onColumnDragOver = (event: DragEvent<HTMLElement>) => {
    if (!dragging) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    if (!(marker && "column" in marker && marker.column === column.id)) onMarker({ column: column.id });
  };
  return (
    <section
      aria-label={column.label}
      data-column={column.id}
      onDragEnter={onColumnDragOver}
      onDragOver={onColumnDragOver}
      onDrop={(event) => {
        event.preventDefault();
        onDrop({ kind: "column", column: column.id });
      }}
      className={cn(
        "flex min-h-64 min-w-0 flex-col gap-2 rounded-lg border border-border bg-muted/40 p-2",
        marker && "column" in marker && marker.column === column.id && "border-primary",
      )}
    >
      <header className="flex items-center gap-1 px-1">
        <h2 className="truncate text-sm font-semibold whitespace-nowrap">{column.label}</h2>
        <span className="shrink-0 rounded-full bg-secondary px-1.5 text-xs tabular-nums text-secondary-foreground">{cards.length}</span>
        <Button
          variant="ghost"
          size="icon-sm"
          className="ml-auto size-6 shrink-0"
          aria-label={`Add card to ${column.label}`}
          onClick={() => onAdd(column.id)}
        >
          <PlusIcon />
        </Button>
      </header>
      {cards.length === 0 && (
        <p className="px-1 py-6 text-center text-xs text-muted-foreground">{narrowed ? "No tasks match your filters" : "No tasks here yet"}</p>
      )}
      {/* Always there (hidden while empty): the list measures its place in the page once. */}
      <ul ref={rows.bodyRef} className={cn("flex flex-col gap-2", cards.length === 0 && "hidden")}>
        {rows.before}
        {rows.indexes.map((index) => {
          const card = cards[index];
          return (
            <CardTile
              key={card.id}
              card={card}
              index={index}
              measure={rows.virtualizer.measureElement}
              hidden={index === dragIndex && outsideRange(rows, index)}
              now={now}
              ringed={ringed === card.id}
              dragging={dragging === card.id}
              marker={marker && "cardId" in marker && marker.cardId === card.id ? marker.position : null}
              onOpen={onOpen}
              onTogglePin={onTogglePin}
              onDelete={onDelete}
              onDragStart={onDragging}
              onDragEnd={onDragEnd}
              onDragOverCard={onDragOverCard}
              onDropOnCard={onDropOnCard}
            />
          );
        })}
        {rows.after}
      </ul>
    </section>
  );
}
