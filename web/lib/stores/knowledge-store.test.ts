// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { makeArticle, makeCategory, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { KnowledgeArticle } from "@/lib/types/knowledge";
import { BUILTIN_KNOWLEDGE_CATEGORIES } from "./knowledge-seed";
import { numberArticles, orderCategories } from "./knowledge-store";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
vi.mock("@/lib/toast", () => ({ toast: { error: vi.fn() } }));

const at = (hour: number) => `2026-01-01T${String(hour).padStart(2, "0")}:00:00.000Z`;
const unordered = (id: string, categoryId: string, hour: number): KnowledgeArticle => ({
  ...makeArticle({ id, categoryId, updatedAt: at(hour) }),
  order: undefined,
});

describe("numbering articles without an order", () => {
  test.each([
    {
      what: "three of one category updated at 10:00, 11:00 and 12:00 get 2, 1 and 0",
      articles: [unordered("a10", "c", 10), unordered("a12", "c", 12), unordered("a11", "c", 11)],
      orders: { a10: 2, a12: 0, a11: 1 },
    },
    {
      what: "each category counts on its own",
      articles: [unordered("x1", "x", 9), unordered("y1", "y", 8), unordered("x2", "x", 7)],
      orders: { x1: 0, y1: 0, x2: 1 },
    },
    {
      what: "an article with an order keeps it and is not counted",
      articles: [{ ...makeArticle({ id: "kept", categoryId: "c", updatedAt: at(12) }), order: 5 }, unordered("new", "c", 11)],
      orders: { kept: 5, new: 0 },
    },
  ])("$what", ({ articles, orders }) => {
    const numbered = numberArticles(articles);
    expect(numbered.map((a) => a.id)).toEqual(articles.map((a) => a.id));
    expect(Object.fromEntries(numbered.map((a) => [a.id, a.order]))).toEqual(orders);
  });
});

describe("ordering categories", () => {
  test.each([
    {
      what: "by order, ties keeping the stored (oldest first) order",
      stored: [makeCategory({ id: "a", order: 2 }), makeCategory({ id: "b", order: 0 }), makeCategory({ id: "c", order: 2 })],
      ids: ["b", "a", "c"],
    },
    {
      what: "one without an order takes its position in the stored list",
      stored: [makeCategory({ id: "a", order: 5 }), { ...makeCategory({ id: "b" }), order: undefined }, makeCategory({ id: "c", order: 0 })],
      ids: ["c", "b", "a"],
    },
  ])("$what", ({ stored, ids }) => {
    expect(orderCategories(stored).map((c) => c.id)).toEqual(ids);
  });
});

describe("loading the knowledge store", () => {
  let host: SqliteHost;
  beforeEach(async () => {
    vi.resetModules();
    host = await startSqliteHost();
    current.provider = host.provider({ now: tickingClock() });
  });
  afterEach(() => host.remove());

  test("a user without categories gets the sixteen built-in ones, stored with orders 0 to 15; the next load seeds nothing", async () => {
    const store = await import("./knowledge-store");
    await store.knowledgeStore.ensureLoaded();
    const { categories } = store.getKnowledgeSnapshot();
    expect(categories.map((c) => [c.id, c.name, c.icon, c.color, c.order, c.builtin])).toEqual(
      BUILTIN_KNOWLEDGE_CATEGORIES.map((c, i) => [c.id, c.name, c.icon, c.color, i, true]),
    );
    expect(new Set(categories.map((c) => c.createdAt)).size).toBe(1);
    const stored = await current.provider.listKnowledgeCategories();
    expect(stored.map((c) => c.order).sort((a, b) => a! - b!)).toEqual([...Array(16).keys()]);

    await store.reloadKnowledge();
    expect(host.statements.filter((s) => s.query.startsWith("INSERT INTO knowledge_categories"))).toHaveLength(16);
  });

  test("a user with a category of their own gets no built-in ones", async () => {
    await current.provider.saveKnowledgeCategory(makeCategory({ id: "mine" }));
    const store = await import("./knowledge-store");
    await store.knowledgeStore.ensureLoaded();
    expect(store.getKnowledgeSnapshot().categories.map((c) => c.id)).toEqual(["mine"]);
  });

  test("reordering articles moves them into the category, stamping only those that came from elsewhere", async () => {
    const p = current.provider;
    await p.saveKnowledgeCategory(makeCategory({ id: "c" }));
    await p.saveKnowledgeArticle(makeArticle({ id: "stay", categoryId: "c", order: 0, updatedAt: at(9) }));
    await p.saveKnowledgeArticle(makeArticle({ id: "move", categoryId: "other", order: 0, updatedAt: at(8) }));
    const store = await import("./knowledge-store");
    await store.knowledgeStore.ensureLoaded();
    const [stay, move] = ["stay", "move"].map((id) => store.getKnowledgeSnapshot().articles.find((a) => a.id === id)!);

    store.reorderArticles("c", [move, stay]);
    const after = Object.fromEntries(store.getKnowledgeSnapshot().articles.map((a) => [a.id, a]));
    expect([after.move.categoryId, after.move.order, after.stay.order]).toEqual(["c", 0, 1]);
    expect(after.stay.updatedAt).toBe(at(9));
    expect(after.move.updatedAt > at(9)).toBe(true);
    // Replaced in place, not moved in the list.
    expect(store.getKnowledgeSnapshot().articles.map((a) => a.id)).toEqual(["stay", "move"]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect((await p.listKnowledgeArticles()).map((a) => [a.id, a.categoryId, a.order])).toEqual([
      ["move", "c", 0],
      ["stay", "c", 1],
    ]);
  });

  test("reordering categories numbers them from 0 and saves each; a saved category goes last", async () => {
    const p = current.provider;
    for (const id of ["a", "b", "c"]) await p.saveKnowledgeCategory(makeCategory({ id, order: undefined }));
    const store = await import("./knowledge-store");
    await store.knowledgeStore.ensureLoaded();
    const [a, b, c] = store.getKnowledgeSnapshot().categories;
    store.reorderCategories([c, a, b]);
    store.saveCategory(makeCategory({ id: "d", order: 3 }));
    expect(store.getKnowledgeSnapshot().categories.map((x) => [x.id, x.order])).toEqual([
      ["c", 0],
      ["a", 1],
      ["b", 2],
      ["d", 3],
    ]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    await store.reloadKnowledge();
    expect(store.getKnowledgeSnapshot().categories.map((x) => x.id)).toEqual(["c", "a", "b", "d"]);
  });
});
