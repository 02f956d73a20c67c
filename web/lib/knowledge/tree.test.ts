import { describe, expect, test } from "vitest";
import { makeArticle, makeCategory } from "@/lib/storage/testing/fixtures";
import { buildNavTree, type NavTreeInput } from "./tree";

const categories = [
  makeCategory({ id: "regression-checklist", name: "Regression Checklist", order: 1 }),
  makeCategory({ id: "known-issues", name: "Known Issues", order: 0 }),
  makeCategory({ id: "meeting-notes", name: "Meeting Notes", order: 2 }),
];
const articles = [
  makeArticle({ id: "smoke", title: "Smoke run", categoryId: "regression-checklist", order: 1 }),
  makeArticle({ id: "full", title: "Full pass", categoryId: "regression-checklist", order: 0 }),
  makeArticle({ id: "login", title: "Login loops", content: "After a REGRESSION in 2.3", categoryId: "known-issues", order: 0 }),
  makeArticle({ id: "tagged", title: "Flaky", tags: ["Timeouts"], categoryId: "known-issues", order: 1 }),
  makeArticle({ id: "gone", title: "Regression notes", categoryId: "known-issues", deletedAt: "2026-01-02T00:00:00.000Z" }),
  makeArticle({ id: "template", title: "Regression template", categoryId: "known-issues", isTemplate: true }),
  // Its category was deleted.
  makeArticle({ id: "orphan", title: "Regression sync", categoryId: "deleted-cat", pinned: true, updatedAt: "2026-01-05T00:00:00.000Z" }),
  makeArticle({ id: "pinned", title: "Standup", categoryId: "known-issues", order: 2, pinned: true, updatedAt: "2026-01-06T00:00:00.000Z" }),
];

const tree = (overrides: Partial<NavTreeInput>) =>
  buildNavTree({ articles, categories, search: "", expanded: new Set(), showEmpty: false, ...overrides });

const shape = (input: Partial<NavTreeInput>) => {
  const result = tree(input);
  return {
    pinned: result.pinned.map((a) => a.id),
    categories: result.categories.map((c) => [c.category.id, c.expanded, c.articles.map((a) => a.id)]),
    shown: result.shownArticleIds,
  };
};

describe("navigation tree", () => {
  test.each([
    {
      what: "by category order, articles by order; empty categories hidden; pinned newest first, orphans included",
      input: { expanded: new Set(["known-issues"]) },
      pinned: ["pinned", "orphan"],
      categories: [
        ["known-issues", true, ["login", "tagged", "pinned"]],
        ["regression-checklist", false, ["full", "smoke"]],
      ],
      shown: ["pinned", "orphan", "login", "tagged", "pinned"],
    },
    {
      what: "empty categories shown when asked",
      input: { showEmpty: true },
      pinned: ["pinned", "orphan"],
      categories: [
        ["known-issues", false, ["login", "tagged", "pinned"]],
        ["regression-checklist", false, ["full", "smoke"]],
        ["meeting-notes", false, []],
      ],
      shown: ["pinned", "orphan"],
    },
    {
      what: "a search matches title, content, tags and category name, unfolds every match and hides Pinned",
      input: { search: "  REGRESSION ", showEmpty: true },
      pinned: [],
      categories: [
        ["known-issues", true, ["login"]],
        ["regression-checklist", true, ["full", "smoke"]],
      ],
      shown: ["login", "full", "smoke"],
    },
    {
      what: "a tag matches in any case",
      input: { search: "timeout" },
      pinned: [],
      categories: [["known-issues", true, ["tagged"]]],
      shown: ["tagged"],
    },
  ])("$what", ({ input, pinned, categories: shownCategories, shown }) => {
    expect(shape(input)).toEqual({ pinned, categories: shownCategories, shown });
  });
});
