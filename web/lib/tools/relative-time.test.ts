import { describe, expect, test } from "vitest";
import { relativeTimeFrom } from "./relative-time";

const MINUTE = 60_000;
const at = 1_751_848_200_000;

describe("relativeTimeFrom", () => {
  test.each([
    { offset: 0, expected: "in 0m" },
    { offset: 29_999, expected: "in 0m" },
    { offset: -30_000, expected: "1m ago" },
    { offset: 59 * MINUTE, expected: "in 59m" },
    { offset: 90 * MINUTE, expected: "in 1h 30m" },
    { offset: -(23 * 60 + 59) * MINUTE, expected: "23h 59m ago" },
    { offset: 24 * 60 * MINUTE, expected: "in 1 day" },
    { offset: -2 * 24 * 60 * MINUTE, expected: "2 days ago" },
    { offset: -47 * 60 * MINUTE - 29_000, expected: "1 day ago" },
  ])("$offset ms from the reference reads $expected", ({ offset, expected }) => {
    expect(relativeTimeFrom(at + offset, at)).toBe(expected);
  });
});
