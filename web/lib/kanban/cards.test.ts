import { afterEach, describe, expect, test, vi } from "vitest";
import {
  KANBAN_DELETED_RETENTION_MS,
  KANBAN_STORAGE_KEY,
  addLabels,
  dropPosition,
  getKanbanCards,
  isBeforeToday,
  isOverdue,
  moveCard,
  parseKanbanCards,
  saveKanbanCards,
  splitExpired,
  tileCounts,
  visibleCards,
  type DropTarget,
  type KanbanCard,
} from "./cards";
import { makeCard } from "@/lib/kanban/test-fixtures";

const READ_AT = "2026-03-10T12:00:00.000Z";

const card = (id: string, change: Partial<KanbanCard> = {}) => makeCard(id, { createdAt: READ_AT, ...change });

describe("reading stored cards", () => {
  test.each([
    ["a missing key", null],
    ["text that is not JSON", "{not json"],
    ["JSON that is not a list", '{"id":"card-1"}'],
    ["a JSON string", '"cards"'],
  ])("%s reads as an empty board", (_, text) => {
    expect(parseKanbanCards(text, READ_AT)).toEqual([]);
  });

  test.each([
    ["missing members get their defaults", { id: "a", title: "Fix" }, card("a", { title: "Fix" })],
    [
      "unknown members are dropped and the rest keep the stored order",
      { deletedAt: null, extra: 1, pinned: true, title: "T", id: "a" },
      card("a", { title: "T", pinned: true }),
    ],
    [
      "wrong types fall back member by member",
      { id: "a", title: "T", taskType: "Epic", priority: 3, labels: "x", column: 7, dueDate: "soon", pinned: "yes", evidenceIds: {} },
      card("a", { title: "T" }),
    ],
    [
      "labels lose repeats and non-texts; an unknown column is kept",
      { id: "a", title: "T", labels: ["ui", 1, "ui", "api"], column: "blocked", dueDate: "2026-04-01" },
      card("a", { title: "T", labels: ["ui", "api"], column: "blocked", dueDate: "2026-04-01" }),
    ],
    [
      "broken attachments are dropped, good ones kept",
      { id: "a", title: "T", attachments: [{ id: "f" }, { id: "g", name: "g.png", mimeType: "image/png", size: 3, thumbnailDataUrl: null }] },
      card("a", { title: "T", attachments: [{ id: "g", name: "g.png", mimeType: "image/png", size: 3, thumbnailDataUrl: null }] }),
    ],
  ])("%s", (_, stored, expected) => {
    const [read] = parseKanbanCards(JSON.stringify([stored]), READ_AT);
    expect(read).toEqual(expected);
    expect(Object.keys(read)).toEqual(Object.keys(expected));
  });

  test("elements that are not cards are skipped", () => {
    expect(parseKanbanCards(JSON.stringify([1, null, [], { id: "a", title: "T" }]), READ_AT).map((c) => c.id)).toEqual(["a"]);
  });

  test("the board round-trips through local storage in board order", () => {
    const stored = new Map<string, string>();
    vi.stubGlobal("localStorage", { getItem: (key: string) => stored.get(key) ?? null, setItem: (key: string, value: string) => stored.set(key, value) });
    try {
      const board = [card("b"), card("a", { column: "done" })];
      saveKanbanCards(board);
      expect(JSON.parse(stored.get(KANBAN_STORAGE_KEY)!)).toEqual(board);
      expect(getKanbanCards()).toEqual(board);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("due dates are local calendar days", () => {
  const original = process.env.TZ;
  afterEach(() => {
    process.env.TZ = original;
  });

  // 20:00 UTC on 10 March is already the 11th in Auckland, still the 10th in Los Angeles.
  const now = new Date("2026-03-10T20:00:00.000Z");
  test.each([
    ["Pacific/Auckland", "2026-03-10", "todo", true, true],
    ["Pacific/Auckland", "2026-03-10", "in-progress", true, true],
    ["Pacific/Auckland", "2026-03-10", "done", false, true],
    ["Pacific/Auckland", "2026-03-11", "todo", false, false],
    ["America/Los_Angeles", "2026-03-10", "todo", false, false],
    ["America/Los_Angeles", "2026-03-09", "todo", true, true],
    ["America/Los_Angeles", "2026-03-09", "done", false, true],
  ])("in %s, due %s in %s: overdue %s, drawn as past %s", (zone, dueDate, column, overdue, past) => {
    process.env.TZ = zone;
    expect(isOverdue({ dueDate, column }, now)).toBe(overdue);
    expect(isBeforeToday(dueDate, now)).toBe(past);
  });

  test("no due date is never overdue", () => {
    expect(isOverdue({ dueDate: null, column: "todo" }, now)).toBe(false);
  });
});

describe("what the board shows", () => {
  const now = new Date("2026-03-10T12:00:00");
  const board = [
    card("a", { title: "Login form", notes: "", labels: ["regression"] }),
    card("b", { title: "Crash", taskType: "Bug", priority: "High", dueDate: "2026-03-01" }),
    card("c", { title: "Docs", pinned: true, notes: "Write the Guide" }),
    card("d", { title: "Old bug", taskType: "Bug", deletedAt: READ_AT, pinned: true }),
  ];

  test("tiles count live cards only", () => {
    expect(tileCounts(board, now)).toEqual({ all: 3, overdue: 1, "high-priority": 1, bugs: 1, pinned: 1 });
  });

  test.each([
    ["everything live, pinned first", "all", "", ["c", "a", "b"]],
    ["a label's text finds its card", "all", "  REGRESS ", ["a"]],
    ["notes are searched too", "all", "guide", ["c"]],
    ["filter and search together", "bugs", "login", []],
    ["the bugs filter", "bugs", "", ["b"]],
  ] as const)("%s", (_, filter, search, ids) => {
    expect(visibleCards(board, filter, search, now).map((c) => c.id)).toEqual(ids);
  });

  test("typed labels split at commas, trimmed, without repeats", () => {
    expect(addLabels(["ui"], " api , ,ui,  blocker ")).toEqual(["ui", "api", "blocker"]);
  });
});

describe("moving cards", () => {
  const board = [card("a"), card("b"), card("c", { column: "in-progress" }), card("d", { column: "in-progress" })];
  const order = (cards: KanbanCard[]) => cards.map((c) => `${c.id}:${c.column}`);

  test.each<[string, string, DropTarget, string[], boolean]>([
    ["onto a column keeps the board place", "a", { kind: "column", column: "done" }, ["a:done", "b:todo", "c:in-progress", "d:in-progress"], true],
    ["onto its own column changes nothing", "b", { kind: "column", column: "todo" }, ["a:todo", "b:todo", "c:in-progress", "d:in-progress"], false],
    ["before a card of another column", "a", { kind: "card", cardId: "d", position: "before" }, ["b:todo", "c:in-progress", "a:in-progress", "d:in-progress"], true],
    ["after the last card", "a", { kind: "card", cardId: "d", position: "after" }, ["b:todo", "c:in-progress", "d:in-progress", "a:in-progress"], true],
    ["before a card above it in its own column", "d", { kind: "card", cardId: "c", position: "before" }, ["a:todo", "b:todo", "d:in-progress", "c:in-progress"], false],
    ["after the card right above it", "b", { kind: "card", cardId: "a", position: "after" }, ["a:todo", "b:todo", "c:in-progress", "d:in-progress"], false],
  ])("%s", (_, id, target, expected, changed) => {
    const result = moveCard(board, id, target)!;
    expect(order(result.cards)).toEqual(expected);
    expect(result.columnChanged).toBe(changed);
  });

  test("a card dropped on itself or an unknown card does nothing", () => {
    expect(moveCard(board, "a", { kind: "card", cardId: "a", position: "after" })).toBeNull();
    expect(moveCard(board, "a", { kind: "card", cardId: "zz", position: "after" })).toBeNull();
  });

  test.each([
    [109, "before"],
    [110, "after"],
    [130, "after"],
  ] as const)("a pointer at y %d is %s the card at 100–120", (y, position) => {
    expect(dropPosition(y, { top: 100, height: 20 })).toBe(position);
  });
});

test("the bin keeps cards for 30 days, counted strictly", () => {
  const now = Date.parse("2026-03-31T12:00:00.000Z");
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const day = 86_400_000;
  const board = [
    card("live"),
    card("old", { deletedAt: ago(KANBAN_DELETED_RETENTION_MS + 60_000) }),
    card("exact", { deletedAt: ago(KANBAN_DELETED_RETENTION_MS) }),
    card("recent", { deletedAt: ago(29 * day) }),
  ];
  const { kept, expired } = splitExpired(board, now);
  expect(kept.map((c) => c.id)).toEqual(["live", "exact", "recent"]);
  expect(expired.map((c) => c.id)).toEqual(["old"]);
});
