// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { makeArticle, makeCategory } from "@/lib/storage/testing/fixtures";
import { builtinCategories } from "@/lib/stores/knowledge-seed";
import { NAV_EXPANDED_KEY, NAV_SHOW_EMPTY_KEY, NAV_WIDTH_KEY, parseNavWidth, readNavPreferences } from "./preferences";

describe("navigation width", () => {
  test.each([
    { stored: null, width: 260 },
    { stored: "0", width: 260 },
    { stored: "abc", width: 260 },
    { stored: "", width: 260 },
    { stored: "500", width: 320 },
    { stored: "100", width: 220 },
    { stored: "-40", width: 220 },
    { stored: "287", width: 287 },
    { stored: "250.6", width: 251 },
  ])("stored $stored gives $width", ({ stored, width }) => {
    expect(parseNavWidth(stored)).toBe(width);
  });
});

describe("stored navigation preferences", () => {
  const categories = builtinCategories("2026-01-01T00:00:00.000Z");
  const articles = [
    makeArticle({ id: "old", categoryId: "testing-guides", deletedAt: "2026-01-02T00:00:00.000Z" }),
    makeArticle({ id: "bug", categoryId: "known-issues" }),
    makeArticle({ id: "sync", categoryId: "meeting-notes" }),
  ];
  test.each([
    { what: "nothing stored: the first category with a live article unfolds", stored: {}, expanded: ["known-issues"], showEmpty: false },
    { what: "an unreadable list falls back the same way", stored: { [NAV_EXPANDED_KEY]: "[not json" }, expanded: ["known-issues"], showEmpty: false },
    { what: "a list that is not a list falls back", stored: { [NAV_EXPANDED_KEY]: '{"a":1}' }, expanded: ["known-issues"], showEmpty: false },
    { what: "a stored list is kept, even empty", stored: { [NAV_EXPANDED_KEY]: "[]" }, expanded: [], showEmpty: false },
    { what: "a stored list keeps only its texts", stored: { [NAV_EXPANDED_KEY]: '["postman", 4]' }, expanded: ["postman"], showEmpty: false },
    { what: "show-empty only for \"1\"", stored: { [NAV_SHOW_EMPTY_KEY]: "1" }, expanded: ["known-issues"], showEmpty: true },
    { what: "anything else hides them", stored: { [NAV_SHOW_EMPTY_KEY]: "true" }, expanded: ["known-issues"], showEmpty: false },
  ])("$what", ({ stored, expanded, showEmpty }) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const preferences = readNavPreferences(categories, articles);
    expect(preferences).toEqual({ width: 260, expanded, showEmpty, lastArticleId: null });
  });

  test("with no live article nothing unfolds", () => {
    localStorage.setItem(NAV_WIDTH_KEY, "300");
    expect(readNavPreferences([makeCategory()], [])).toMatchObject({ width: 300, expanded: [] });
  });
});
