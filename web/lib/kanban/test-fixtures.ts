// A board card for tests; each change replaces the field as given.
import type { KanbanCard } from "./cards";

export function makeCard(id: string, change: Partial<KanbanCard> = {}): KanbanCard {
  return {
    id,
    title: id,
    notes: "",
    taskType: "Task",
    priority: "Medium",
    labels: [],
    dueDate: null,
    column: "todo",
    createdAt: "2026-01-01T00:00:00.000Z",
    evidenceIds: [],
    attachments: [],
    pinned: false,
    deletedAt: null,
    ...change,
  };
}
