import { describe, expect, test } from "vitest";
import { errorMessage } from "@/lib/error-message";
import { collectRegexMatches, highlightSegments, matchCountText, MAX_REGEX_MATCHES } from "./regex-matches";

const run = (pattern: string, flags: string, text: string) => collectRegexMatches(pattern, flags, text, MAX_REGEX_MATCHES, errorMessage);

describe("collectRegexMatches", () => {
  test.each([
    {
      what: "dates with their groups, g added when missing",
      pattern: "(\\d{4})-(\\d{2})-(\\d{2})",
      flags: "",
      text: "Released 2026-07-07, patched 2026-07-09.",
      expected: [
        { index: 9, text: "2026-07-07", groups: ["2026", "07", "07"] },
        { index: 29, text: "2026-07-09", groups: ["2026", "07", "09"] },
      ],
    },
    {
      what: "a zero-length match stops the collection and is kept",
      pattern: "a*",
      flags: "g",
      text: "baaa",
      expected: [{ index: 0, text: "", groups: [] }],
    },
    {
      what: "a zero-length match after real ones",
      pattern: "a*",
      flags: "g",
      text: "aab",
      expected: [
        { index: 0, text: "aa", groups: [] },
        { index: 2, text: "", groups: [] },
      ],
    },
    {
      what: "a group that takes no part is empty",
      pattern: "(x)|(y)",
      flags: "g",
      text: "y",
      expected: [{ index: 0, text: "y", groups: ["", "y"] }],
    },
    { what: "the i flag is kept", pattern: "ab", flags: "i", text: "AB ab", expected: [{ index: 0, text: "AB", groups: [] }, { index: 3, text: "ab", groups: [] }] },
    { what: "no match", pattern: "z", flags: "g", text: "abc", expected: [] },
  ])("$what", ({ pattern, flags, text, expected }) => {
    expect(run(pattern, flags, text)).toEqual({ ok: true, matches: expected });
  });

  test("stops at the 500th match", () => {
    const outcome = run("a", "g", "a".repeat(600));
    expect(outcome.ok && outcome.matches).toHaveLength(500);
  });

  test.each([
    { what: "an unclosed group", pattern: "(a", flags: "g" },
    { what: "an unknown flag", pattern: "a", flags: "q" },
    { what: "a repeated flag", pattern: "a", flags: "gg" },
  ])("$what gives the engine's message", ({ pattern, flags }) => {
    const outcome = run(pattern, flags, "a");
    expect(outcome.ok).toBe(false);
    expect(!outcome.ok && outcome.error).toMatch(/Invalid/);
  });

  test("the text between matches alternates with the matches", () => {
    const text = "x1y22z";
    const outcome = run("\\d+", "g", text);
    expect(outcome.ok && highlightSegments(text, outcome.matches)).toEqual([
      { text: "x", match: false },
      { text: "1", match: true },
      { text: "y", match: false },
      { text: "22", match: true },
      { text: "z", match: false },
    ]);
  });

  test.each([
    [1, "1 match"],
    [0, "0 matches"],
    [500, "500 matches"],
  ])("%i reads %s", (count, text) => {
    expect(matchCountText(count)).toBe(text);
  });
});
