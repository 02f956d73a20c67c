// Runs in more than one time zone (see vitest.config.ts), one of them with a
// daylight-saving change on Sunday 8 March and Sunday 1 November 2026.
import { expect, test } from "vitest";
import type { DefectEntry } from "./defects";
import { weekStartOf, weeklyDefectCounts } from "./defects";

const local = (month: number, day: number, hour = 12, minute = 0) => new Date(2026, month - 1, day, hour, minute);
const parts = (date: Date) => [date.getMonth() + 1, date.getDate(), date.getHours(), date.getMinutes()];

test.each([
  ["a Monday at midnight is its own week", local(3, 9, 0), [3, 9]],
  ["a Sunday belongs to the week begun six days earlier", local(3, 15, 23, 59), [3, 9]],
  ["the Sunday of the spring change, late", local(3, 8, 23, 30), [3, 2]],
  ["the Monday after the spring change, early", local(3, 9, 0, 30), [3, 9]],
  ["the Sunday of the autumn change, late", local(11, 1, 23, 59), [10, 26]],
  ["the Monday after the autumn change, early", local(11, 2, 0, 15), [11, 2]],
  ["across a month end", local(3, 1, 10), [2, 23]],
])("weekStartOf: %s", (_, time, [month, day]) => {
  expect(parts(weekStartOf(time.toISOString()))).toEqual([month, day, 0, 0]);
});

const at = (time: Date) => ({ executedAt: time.toISOString() }) as DefectEntry;

test.each([
  ["spring", local(3, 15, 12), [[1, 19], [1, 26], [2, 2], [2, 9], [2, 16], [2, 23], [3, 2], [3, 9]]],
  ["autumn", local(11, 8, 12), [[9, 14], [9, 21], [9, 28], [10, 5], [10, 12], [10, 19], [10, 26], [11, 2]]],
])("eight Monday-start weeks across the %s change, each at local midnight", (_, now, mondays) => {
  const weeks = weeklyDefectCounts([], now);
  expect(weeks.map((week) => parts(week.weekStart))).toEqual(mondays.map(([month, day]) => [month, day, 0, 0]));
});

test("entries count in the week of their local date; older ones in none", () => {
  const now = local(3, 15, 12);
  const entries = [local(3, 8, 23, 30), local(3, 9, 0, 5), local(3, 15, 23, 0), local(1, 19, 0, 1), local(1, 18, 23, 59), local(1, 11)].map(at);
  const weeks = weeklyDefectCounts(entries, now);
  expect(weeks.map((week) => week.count)).toEqual([1, 0, 0, 0, 0, 0, 1, 2]);
});
