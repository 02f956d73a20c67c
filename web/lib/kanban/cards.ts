import { z } from "zod";
import { createSearchTexts, normalizeQuery } from "@/lib/search/prepared-text";
import { DELETED_RETENTION_MS, isPastRetention } from "@/lib/stores/retention";
import { fileAttachmentSchema, type FileAttachment } from "@/lib/types/knowledge";

// The board lives in the page's local storage, not the database: it belongs to
// this web view, whoever is signed in.
export const KANBAN_STORAGE_KEY = "tevarion:kanban-board";
export const KANBAN_DELETED_RETENTION_MS = DELETED_RETENTION_MS;

export const KANBAN_COLUMNS = [
  { id: "todo", label: "To Do" },
  { id: "in-progress", label: "In Progress" },
  { id: "done", label: "Done" },
] as const;
export type KanbanColumnId = (typeof KANBAN_COLUMNS)[number]["id"];

export const TASK_TYPES = ["Task", "Bug", "Story", "Improvement"] as const;
export const taskTypeSchema = z.enum(TASK_TYPES);
export type TaskType = z.infer<typeof taskTypeSchema>;

export const KANBAN_PRIORITIES = ["Low", "Medium", "High"] as const;
export const kanbanPrioritySchema = z.enum(KANBAN_PRIORITIES);
export type KanbanPriority = z.infer<typeof kanbanPrioritySchema>;

const DUE_DATE_PATTERN = /^\d{4}-\d{2}-\d{2}$/;

// Members in stored order. `column` stays open text: a card of an unknown
// column still counts on the tiles.
export const kanbanCardSchema = z.object({
  id: z.string(),
  title: z.string(),
  notes: z.string(),
  taskType: taskTypeSchema,
  priority: kanbanPrioritySchema,
  labels: z.array(z.string()),
  dueDate: z.string().regex(DUE_DATE_PATTERN).nullable(),
  column: z.string(),
  createdAt: z.string(),
  evidenceIds: z.array(z.string()),
  attachments: z.array(fileAttachmentSchema),
  pinned: z.boolean(),
  deletedAt: z.string().nullable(),
});
export type KanbanCard = z.infer<typeof kanbanCardSchema>;

export function columnLabel(column: string): string {
  return KANBAN_COLUMNS.find((entry) => entry.id === column)?.label ?? column;
}

export function newCardId(now = Date.now()): string {
  return `card-${now}-${Math.random().toString(36).slice(2, 8)}`;
}

function pick<T>(schema: z.ZodType<T>, value: unknown, fallback: T): T {
  const parsed = schema.safeParse(value);
  return parsed.success ? parsed.data : fallback;
}

export function uniqueTexts(values: readonly string[]): string[] {
  return [...new Set(values)];
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? uniqueTexts(value.filter((entry): entry is string => typeof entry === "string")) : [];
}

function attachments(value: unknown): FileAttachment[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => {
    const parsed = fileAttachmentSchema.safeParse(entry);
    return parsed.success ? [parsed.data] : [];
  });
}

// Each member falls back on its own, so one bad member never costs the card.
export function normalizeCard(value: unknown, readAt: string): KanbanCard | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const raw = value as Record<string, unknown>;
  return {
    id: typeof raw.id === "string" && raw.id !== "" ? raw.id : newCardId(),
    title: pick(z.string(), raw.title, ""),
    notes: pick(z.string(), raw.notes, ""),
    taskType: pick(taskTypeSchema, raw.taskType, "Task"),
    priority: pick(kanbanPrioritySchema, raw.priority, "Medium"),
    labels: texts(raw.labels),
    dueDate: pick(z.string().regex(DUE_DATE_PATTERN).nullable(), raw.dueDate, null),
    column: pick(z.string(), raw.column, "todo"),
    createdAt: pick(z.string(), raw.createdAt, readAt),
    evidenceIds: texts(raw.evidenceIds),
    attachments: attachments(raw.attachments),
    pinned: pick(z.boolean(), raw.pinned, false),
    deletedAt: pick(z.string().nullable(), raw.deletedAt, null),
  };
}

export function parseKanbanCards(text: string | null, readAt = new Date().toISOString()): KanbanCard[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => normalizeCard(entry, readAt) ?? []);
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

// The board as stored; unreadable text reads as an empty board.
export function getKanbanCards(): KanbanCard[] {
  try {
    return parseKanbanCards(storage()?.getItem(KANBAN_STORAGE_KEY) ?? null);
  } catch {
    return [];
  }
}

// Throws when the browser refuses the write (quota, storage turned off).
export function saveKanbanCards(cards: readonly KanbanCard[]): void {
  const target = storage();
  if (!target) throw new Error("Local storage is not available.");
  target.setItem(KANBAN_STORAGE_KEY, JSON.stringify(cards));
}

// Dates.

// "YYYY-MM-DD" of the local calendar day, so comparing texts compares days in
// the user's own time zone.
export function localDateKey(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function isBeforeToday(dueDate: string | null, now: Date): boolean {
  return dueDate !== null && dueDate < localDateKey(now);
}

export function isOverdue(card: Pick<KanbanCard, "column" | "dueDate">, now: Date): boolean {
  return card.column !== "done" && isBeforeToday(card.dueDate, now);
}

// One formatter per locale: building one per date costs a card a quarter of
// a millisecond.
const dueDateFormats = new Map<string | undefined, Intl.DateTimeFormat>();

// A due date read as a local day, never as UTC midnight.
export function dueDateLabel(dueDate: string, locale?: string): string {
  const [year, month, day] = dueDate.split("-").map(Number);
  let format = dueDateFormats.get(locale);
  if (!format) {
    format = new Intl.DateTimeFormat(locale, { month: "short", day: "numeric" });
    dueDateFormats.set(locale, format);
  }
  return format.format(new Date(year, month - 1, day));
}

// What is shown.

export type KanbanFilter = "all" | "overdue" | "high-priority" | "bugs" | "pinned";

export const KANBAN_TILES: readonly { filter: Exclude<KanbanFilter, "all">; label: string }[] = [
  { filter: "overdue", label: "Overdue" },
  { filter: "high-priority", label: "High Priority" },
  { filter: "bugs", label: "Bugs" },
  { filter: "pinned", label: "Pinned" },
];

export function liveCards(cards: readonly KanbanCard[]): KanbanCard[] {
  return cards.filter((card) => card.deletedAt === null);
}

export function deletedCards(cards: readonly KanbanCard[]): KanbanCard[] {
  return cards.filter((card) => card.deletedAt !== null);
}

export function passesFilter(card: KanbanCard, filter: KanbanFilter, now: Date): boolean {
  switch (filter) {
    case "overdue":
      return isOverdue(card, now);
    case "high-priority":
      return card.priority === "High";
    case "bugs":
      return card.taskType === "Bug";
    case "pinned":
      return card.pinned;
    case "all":
      return true;
  }
}

export function tileCounts(cards: readonly KanbanCard[], now: Date): Record<KanbanFilter, number> {
  const live = liveCards(cards);
  const count = (filter: KanbanFilter) => live.filter((card) => passesFilter(card, filter, now)).length;
  return { all: live.length, overdue: count("overdue"), "high-priority": count("high-priority"), bugs: count("bugs"), pinned: count("pinned") };
}

export const cardSearchTexts = createSearchTexts<KanbanCard>((card) => [card.title, card.notes, ...card.labels]);

export function matchesSearch(card: KanbanCard, search: string): boolean {
  const query = normalizeQuery(search);
  return query === "" || cardSearchTexts.of(card).includes(query);
}

// Live cards that pass the filter and the search, pinned first, otherwise in board order.
export function visibleCards(cards: readonly KanbanCard[], filter: KanbanFilter, search: string, now: Date): KanbanCard[] {
  const shown = liveCards(cards).filter((card) => passesFilter(card, filter, now) && matchesSearch(card, search));
  return [...shown.filter((card) => card.pinned), ...shown.filter((card) => !card.pinned)];
}

// Labels.

export function splitLabels(typed: string): string[] {
  return typed
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

export function addLabels(labels: readonly string[], typed: string): string[] {
  return uniqueTexts([...labels, ...splitLabels(typed)]);
}

// Moving.

export type DropPosition = "before" | "after";
export type DropTarget = { kind: "column"; column: string } | { kind: "card"; cardId: string; position: DropPosition };

// Above the card's vertical middle means before it.
export function dropPosition(pointerY: number, box: { top: number; height: number }): DropPosition {
  return pointerY < box.top + box.height / 2 ? "before" : "after";
}

export interface MoveResult {
  cards: KanbanCard[];
  moved: KanbanCard;
  columnChanged: boolean;
}

// On a column the card keeps its place in the board order; on a card it is
// taken out and put right before or after that card, in that card's column.
export function moveCard(cards: readonly KanbanCard[], draggedId: string, target: DropTarget): MoveResult | null {
  const dragged = cards.find((card) => card.id === draggedId);
  if (!dragged) return null;
  if (target.kind === "column") {
    const moved = { ...dragged, column: target.column };
    return { cards: cards.map((card) => (card.id === draggedId ? moved : card)), moved, columnChanged: dragged.column !== target.column };
  }
  if (target.cardId === draggedId) return null;
  const anchor = cards.find((card) => card.id === target.cardId);
  if (!anchor) return null;
  const moved = { ...dragged, column: anchor.column };
  const rest = cards.filter((card) => card.id !== draggedId);
  const at = rest.indexOf(anchor) + (target.position === "after" ? 1 : 0);
  return { cards: [...rest.slice(0, at), moved, ...rest.slice(at)], moved, columnChanged: dragged.column !== anchor.column };
}

// Recycle bin.

// Cards in the bin for strictly longer than the retention.
export function splitExpired(cards: readonly KanbanCard[], now: number): { kept: KanbanCard[]; expired: KanbanCard[] } {
  const expired = cards.filter((card) => isPastRetention(card, now));
  return { kept: cards.filter((card) => !expired.includes(card)), expired };
}

// What the model reads of each live card.
export function summaryCards(cards: readonly KanbanCard[]) {
  return liveCards(cards).map(({ title, notes, taskType, priority, column, dueDate, labels }) => ({
    title,
    notes,
    taskType,
    priority,
    column,
    dueDate,
    labels,
  }));
}
