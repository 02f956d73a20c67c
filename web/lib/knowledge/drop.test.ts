import { describe, expect, test } from "vitest";
import { makeArticle, makeCategory } from "@/lib/storage/testing/fixtures";
import { dropCategory, dropOnArticle, dropOnCategory, dropPositionAt } from "./drop";

describe("drop position", () => {
  test.each([
    { y: 100, position: "before" },
    { y: 109.9, position: "before" },
    { y: 110, position: "after" },
    { y: 119, position: "after" },
  ] as const)("at y $y on a 20 px row from 100: $position", ({ y, position }) => {
    expect(dropPositionAt(y, 100, 20)).toBe(position);
  });
});

const categories = [makeCategory({ id: "a", order: 0 }), makeCategory({ id: "b", order: 1 }), makeCategory({ id: "c", order: 2 })];
const articles = [
  makeArticle({ id: "a2", categoryId: "a", order: 2 }),
  makeArticle({ id: "a0", categoryId: "a", order: 0 }),
  makeArticle({ id: "a1", categoryId: "a", order: 1 }),
  makeArticle({ id: "a-archived", categoryId: "a", order: 3, deletedAt: "2026-01-02T00:00:00.000Z" }),
  makeArticle({ id: "b0", categoryId: "b", order: 0 }),
  makeArticle({ id: "b1", categoryId: "b", order: 1 }),
  makeArticle({ id: "orphan", categoryId: "deleted", order: 0, pinned: true }),
];

const ids = (result: { categoryId: string; list: { id: string }[] } | null) =>
  result && { categoryId: result.categoryId, list: result.list.map((article) => article.id) };

describe("dropping an article on an article row", () => {
  test.each([
    { what: "onto the lower half of another category's second article: third there", dragged: "b0", target: "a1", position: "after", result: { categoryId: "a", list: ["a0", "a1", "b0", "a2"] } },
    { what: "onto the upper half of the first: first", dragged: "b1", target: "a0", position: "before", result: { categoryId: "a", list: ["b1", "a0", "a1", "a2"] } },
    { what: "down inside its own category", dragged: "a0", target: "a2", position: "after", result: { categoryId: "a", list: ["a1", "a2", "a0"] } },
    { what: "up inside its own category", dragged: "a2", target: "a0", position: "after", result: { categoryId: "a", list: ["a0", "a2", "a1"] } },
    { what: "an orphan joins the target's category", dragged: "orphan", target: "b1", position: "before", result: { categoryId: "b", list: ["b0", "orphan", "b1"] } },
    { what: "onto itself: nothing", dragged: "a1", target: "a1", position: "after", result: null },
    { what: "onto an article whose category is gone: nothing", dragged: "a0", target: "orphan", position: "after", result: null },
    { what: "an unknown article: nothing", dragged: "nope", target: "a0", position: "after", result: null },
  ] as const)("$what", ({ dragged, target, position, result }) => {
    expect(ids(dropOnArticle(articles, categories, dragged, target, position))).toEqual(result);
  });
});

describe("dropping an article on a category", () => {
  test.each([
    { what: "from another category: appended after the live ones", dragged: "b0", category: "a", result: { categoryId: "a", list: ["a0", "a1", "a2", "b0"] } },
    { what: "into an empty category", dragged: "a1", category: "c", result: { categoryId: "c", list: ["a1"] } },
    { what: "already there: stays put", dragged: "a0", category: "a", result: null },
  ])("$what", ({ dragged, category, result }) => {
    expect(ids(dropOnCategory(articles, dragged, category))).toEqual(result);
  });
});

describe("dropping a category on a header", () => {
  test.each([
    { dragged: "a", target: "c", position: "after", order: ["b", "c", "a"] },
    { dragged: "a", target: "c", position: "before", order: ["b", "a", "c"] },
    { dragged: "c", target: "a", position: "before", order: ["c", "a", "b"] },
    { dragged: "b", target: "b", position: "after", order: null },
  ] as const)("$dragged $position $target", ({ dragged, target, position, order }) => {
    expect(dropCategory(categories, dragged, target, position)?.map((category) => category.id) ?? null).toEqual(order);
  });
});
