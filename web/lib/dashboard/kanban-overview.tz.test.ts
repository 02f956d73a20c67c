// Runs once per time zone of the *.tz projects: due dates are local calendar
// days, so "today" must be the user's day whatever the UTC date is.
import { describe, expect, test } from "vitest";
import { attentionCards, daysUntilDue, kanbanSlices } from "./kanban-overview";
import { makeCard } from "@/lib/kanban/test-fixtures";


// Late in the local evening and just after local midnight: in each zone
// under test one of the two falls on another UTC date than the local one.
const LATE = new Date(2026, 2, 10, 23, 30);
const EARLY = new Date(2026, 2, 10, 0, 15);

describe("days until due", () => {
  test.each([
    ["yesterday", "2026-03-09", -1],
    ["today", "2026-03-10", 0],
    ["tomorrow", "2026-03-11", 1],
    ["in 3 days", "2026-03-13", 3],
    ["a month back", "2026-02-10", -28],
  ])("due %s", (_, dueDate, expected) => {
    expect(daysUntilDue(dueDate, LATE)).toBe(expected);
    expect(daysUntilDue(dueDate, EARLY)).toBe(expected);
  });

  test("across a daylight-saving change the count stays in whole days", () => {
    // US clocks go forward on 2026-03-08 and back on 2026-11-01.
    expect(daysUntilDue("2026-03-09", new Date(2026, 2, 7, 12))).toBe(2);
    expect(daysUntilDue("2026-11-02", new Date(2026, 9, 31, 12))).toBe(2);
  });
});

describe("needs attention", () => {
  const cards = [
    makeCard("in-4-days", { dueDate: "2026-03-14" }),
    makeCard("in-3-days", { dueDate: "2026-03-13", column: "in-progress" }),
    makeCard("today", { dueDate: "2026-03-10" }),
    makeCard("done-overdue", { dueDate: "2026-03-01", column: "done" }),
    makeCard("no-date"),
    makeCard("deleted-overdue", { dueDate: "2026-03-01", deletedAt: "2026-03-09T00:00:00.000Z" }),
    makeCard("yesterday", { dueDate: "2026-03-09", column: "qa" }),
    makeCard("also-today", { dueDate: "2026-03-10" }),
  ];

  test.each([
    ["late evening", LATE],
    ["just after midnight", EARLY],
  ])("soonest first, open cards due within 3 days, in the %s", (_, now) => {
    expect(attentionCards(cards, now).map((item) => [item.card.id, item.daysUntilDue, item.columnLabel])).toEqual([
      ["yesterday", -1, "qa"],
      ["today", 0, "To Do"],
      ["also-today", 0, "To Do"],
      ["in-3-days", 3, "In Progress"],
    ]);
  });

  test("the chart has one slice per column, in board order, without deleted cards", () => {
    expect(kanbanSlices(cards).map((slice) => [slice.name, slice.value])).toEqual([
      ["To Do", 4],
      ["In Progress", 1],
      ["Done", 1],
    ]);
  });
});
