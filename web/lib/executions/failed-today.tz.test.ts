// Runs once per time zone of the vitest projects (see vitest.config.ts).
import { expect, test } from "vitest";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { computeExecutionsHome } from "./home";
import { entry } from "./test-fixtures";

test(`"Failed Today" counts fails of today's local date in ${process.env.TZ ?? "the machine's zone"}`, () => {
  const now = new Date();
  const today = (hours: number, minutes: number) => new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, minutes);
  const earlyToday = today(0, 30);
  const lateYesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1, 23, 30);
  const noon = today(12, 0);
  const run = makeRun({
    results: {
      a: entry("a", "fail", earlyToday.toISOString()),
      b: entry("b", "fail", lateYesterday.toISOString()),
      c: entry("c", "pass", earlyToday.toISOString()),
      d: entry("d", "fail", null),
    },
  });
  // In each zone of the projects one of the two fails lies on the other UTC
  // date, so a UTC comparison would count wrongly.
  const utcDate = (date: Date) => date.toISOString().slice(0, 10);
  expect(utcDate(earlyToday) !== utcDate(noon) || utcDate(lateYesterday) === utcDate(noon)).toBe(true);

  expect(computeExecutionsHome([run], [], noon).failedToday).toBe(1);
  // An archived run's fails are not counted.
  expect(computeExecutionsHome([{ ...run, archivedAt: noon.toISOString() }], [], noon).failedToday).toBe(0);
});
