import { columnLabel, KANBAN_COLUMNS, liveCards, type KanbanCard } from "@/lib/kanban/cards";

const DAY_MS = 86_400_000;
// Cards due within this many days, and every overdue one, need attention.
export const DUE_SOON_DAYS = 3;

export interface KanbanSlice {
  id: string;
  name: string;
  value: number;
}

export interface AttentionCard {
  card: KanbanCard;
  columnLabel: string;
  // Negative when overdue.
  daysUntilDue: number;
}

// One slice per board column, in board order.
export function kanbanSlices(cards: readonly KanbanCard[]): KanbanSlice[] {
  const live = liveCards(cards);
  return KANBAN_COLUMNS.map((column) => ({ id: column.id, name: column.label, value: live.filter((card) => card.column === column.id).length }));
}

// "YYYY-MM-DD" as a local calendar day. Rounding the difference absorbs the
// hour a daylight-saving change adds or removes.
export function daysUntilDue(dueDate: string, now: Date): number {
  const [year, month, day] = dueDate.split("-").map(Number);
  const due = new Date(year, month - 1, day).getTime();
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  return Math.round((due - today) / DAY_MS);
}

// Open cards overdue or due soon, soonest first; cards due the same day keep board order.
export function attentionCards(cards: readonly KanbanCard[], now: Date): AttentionCard[] {
  return liveCards(cards)
    .flatMap((card) => {
      if (card.column === "done" || card.dueDate === null) return [];
      const days = daysUntilDue(card.dueDate, now);
      return days <= DUE_SOON_DAYS ? [{ card, columnLabel: columnLabel(card.column), daysUntilDue: days }] : [];
    })
    .sort((a, b) => a.daysUntilDue - b.daysUntilDue);
}

// The chart's colour per column (To Do, In Progress, Done) in each theme.
export const KANBAN_CHART_COLORS: Readonly<Record<"light" | "dark", Readonly<Record<string, string>>>> = {
  light: { todo: "#2a78d6", "in-progress": "#eb6834", done: "#1baf7a" },
  dark: { todo: "#3987e5", "in-progress": "#d95926", done: "#199e70" },
};
