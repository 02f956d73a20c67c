import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import {
  formatDate,
  formatDateTime,
  formatDuration,
  formatFileSize,
  formatRelativeTime,
  formatSecondsAgo,
  isWithinDays,
  joinMeta,
  percentReduced,
} from "./format";

// Local time, so the cases hold in any time zone.
const NOW = new Date(2026, 0, 15, 12, 0, 0);
const ago = (ms: number) => new Date(NOW.getTime() - ms);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

beforeAll(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterAll(() => {
  vi.useRealTimers();
});

describe("formatters", () => {
  test.each<[string, () => unknown, unknown]>([
    ["date pads the day and uses the month abbreviation", () => formatDate(new Date(2026, 0, 5)), "Jan-05-2026"],
    ["date accepts an ISO text", () => formatDate(new Date(2025, 11, 31, 23, 59).toISOString()), "Dec-31-2025"],
    ["relative: a future time is just now", () => formatRelativeTime(new Date(NOW.getTime() + HOUR)), "Just now"],
    ["relative: 59 s is still just now", () => formatRelativeTime(ago(59 * SECOND)), "Just now"],
    ["relative: 59 minutes", () => formatRelativeTime(ago(59 * MINUTE)), "59m ago"],
    ["relative: 60 minutes becomes hours", () => formatRelativeTime(ago(HOUR)), "1h ago"],
    ["relative: 23 h 59 m", () => formatRelativeTime(ago(23 * HOUR + 59 * MINUTE)), "23h ago"],
    ["relative: 24 hours gives the date", () => formatRelativeTime(ago(DAY)), "Jan-14-2026"],
    ["seconds ago: 4 s", () => formatSecondsAgo(ago(4 * SECOND)), "just now"],
    ["seconds ago: a future time", () => formatSecondsAgo(new Date(NOW.getTime() + MINUTE)), "just now"],
    ["seconds ago: 5 s", () => formatSecondsAgo(ago(5 * SECOND)), "5 seconds ago"],
    ["seconds ago: 60 s is singular", () => formatSecondsAgo(ago(60 * SECOND)), "1 minute ago"],
    ["seconds ago: 120 s is plural", () => formatSecondsAgo(ago(120 * SECOND)), "2 minutes ago"],
    ["seconds ago: an hour falls back to relative", () => formatSecondsAgo(ago(HOUR)), "1h ago"],
    ["duration: 59,499 ms rounds down", () => formatDuration(59_499), "59s"],
    ["duration: 59,500 ms rounds up to a minute", () => formatDuration(59_500), "1m"],
    ["duration: 61,000 ms", () => formatDuration(61_000), "1m 1s"],
    ["duration: negative", () => formatDuration(-5_000), "0s"],
    ["file size: bytes", () => formatFileSize(1023), "1023 B"],
    ["file size: exactly 1 KB", () => formatFileSize(1024), "1.0 KB"],
    ["file size: just under 1 MB", () => formatFileSize(1_048_575), "1024.0 KB"],
    ["file size: megabytes", () => formatFileSize(1_572_864), "1.50 MB"],
    ["reduced: empty original", () => percentReduced(0, 10), 0],
    ["reduced: grown file is 0, not negative", () => percentReduced(100, 150), 0],
    ["reduced: rounds", () => percentReduced(3, 2), 33],
    ["within days: just inside", () => isWithinDays(ago(7 * DAY - 1), 7), true],
    ["within days: exactly at the limit is outside", () => isWithinDays(ago(7 * DAY), 7), false],
    ["join meta drops empty and blank parts", () => joinMeta(["QA", "", "  ", "v2"]), "QA · v2"],
    ["join meta keeps parts as they were", () => joinMeta([" a ", "b"]), " a  · b"],
  ])("%s", (_description, run, expected) => {
    expect(run()).toBe(expected);
  });

  test("date time appends the local clock with two-digit minutes", () => {
    expect(formatDateTime(new Date(2026, 0, 5, 14, 7))).toMatch(/^Jan-05-2026, \S.*07/);
  });
});
