// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { getEvidenceFileStore, resetEvidenceFileStoreForTests } from "@/lib/host/evidence-file-store";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { makeArticle, makeCategory } from "@/lib/storage/testing/fixtures";
import { builtinCategories } from "@/lib/stores/knowledge-seed";
import type { FileAttachment } from "@/lib/types/knowledge";
import { buildCategory, buildNewArticle, defaultCategoryColor, duplicateArticle } from "./records";

const NOW = "2026-03-01T12:00:00.000Z";

describe("default colour of a new category", () => {
  const builtins = builtinCategories(NOW);
  test.each([
    { what: "none yet: the first colour", categories: [], color: "slate" },
    { what: "the first unused colour", categories: [makeCategory({ color: "slate" }), makeCategory({ color: "orange" })], color: "red" },
    // Together the sixteen use all fourteen colours.
    { what: "all used by the sixteen built-ins: 16 mod 14 = 2", categories: builtins, color: "orange" },
    { what: "and the one after it", categories: [...builtins, makeCategory({ id: "c17", color: "orange" })], color: "amber" },
  ])("$what", ({ categories, color }) => {
    expect(defaultCategoryColor(categories)).toBe(color);
  });
});

describe("category records", () => {
  const categories = [makeCategory({ id: "a", order: 0 }), makeCategory({ id: "b", order: 1 })];
  test("a new one is trimmed, not built in, made now and placed last", () => {
    expect(buildCategory(null, { name: "  Payments ", icon: "Folder", color: "red" }, { id: "cat-1-x", now: NOW, categories })).toEqual({
      id: "cat-1-x",
      name: "Payments",
      icon: "Folder",
      color: "red",
      builtin: false,
      createdAt: NOW,
      deletedAt: null,
      order: 2,
    });
  });
  test("an edited one keeps its id, built-in flag, creation time and place", () => {
    const edited = makeCategory({ id: "known-issues", builtin: true, order: 7, createdAt: "2025-01-01T00:00:00.000Z" });
    expect(buildCategory(edited, { name: "Bugs", icon: "Bug", color: "pink" }, { id: "unused", now: NOW, categories })).toEqual({
      ...edited,
      name: "Bugs",
      icon: "Bug",
      color: "pink",
    });
  });
});

describe("new articles", () => {
  const categories = [makeCategory({ id: "second", order: 1 }), makeCategory({ id: "first", order: 0 })];
  const articles = [
    makeArticle({ id: "x", categoryId: "first" }),
    makeArticle({ id: "y", categoryId: "first", deletedAt: NOW }),
    makeArticle({ id: "z", categoryId: "sql-queries" }),
  ];
  const build = (overrides: Partial<Parameters<typeof buildNewArticle>[0]>) =>
    buildNewArticle({ id: "kb-1", template: null, chosenCategoryId: null, categories, articles, author: "Ada", now: NOW, ...overrides });

  test.each([
    { what: "blank: the first category by order, counting archived articles", overrides: {}, fields: { title: "", content: "", categoryId: "first", order: 2 } },
    { what: "blank from a category's menu: that category", overrides: { chosenCategoryId: "second" }, fields: { categoryId: "second", order: 0 } },
    {
      what: "a template files it under the template's category",
      overrides: { chosenCategoryId: "second", template: { name: "SQL Snippets", content: "# SQL\n", categoryId: "sql-queries" } },
      fields: { title: "SQL Snippets", content: "# SQL\n", categoryId: "sql-queries", order: 1 },
    },
    { what: "no categories at all", overrides: { categories: [] }, fields: { categoryId: "", order: 0 } },
    { what: "no profile name", overrides: { author: "" }, fields: { author: "You" } },
  ])("$what", ({ overrides, fields }) => {
    expect(build(overrides)).toMatchObject(fields);
  });

  test("field order and values of a new article", () => {
    const article = build({});
    expect(Object.keys(article)).toEqual([
      "id", "title", "content", "categoryId", "order", "tags", "author", "status", "pinned", "favorite", "isTemplate", "links",
      "attachments", "createdAt", "updatedAt", "viewedAt", "deletedAt",
    ]);
    expect(article).toMatchObject({ status: "draft", pinned: false, favorite: false, isTemplate: false, tags: [], links: [], attachments: [], deletedAt: null, viewedAt: NOW });
  });
});

describe("duplicating an article", () => {
  let bridge: FakeBridge;
  let files: Map<string, Uint8Array>;
  beforeEach(() => {
    resetEvidenceFileStoreForTests();
    files = new Map();
    // The desktop file store over an in-memory data folder.
    bridge = installFakeBridge({
      "plugin:fs|exists": () => true,
      "plugin:fs|mkdir": () => null,
      "plugin:fs|write_file": (args, options) => {
        const path = options!.headers!.path!;
        if (path.endsWith("/fail")) throw new Error("Couldn't write file: No space left on device");
        files.set(path, new Uint8Array(args as unknown as ArrayBuffer));
      },
      "plugin:fs|read_file": ({ path }) => {
        const bytes = files.get(path as string);
        if (!bytes) throw new Error(`Couldn't read file ${String(path)}: No such file or directory`);
        return bytes.buffer;
      },
      "plugin:fs|remove": ({ path }) => void files.delete(path as string),
    });
  });
  afterEach(() => bridge.remove());

  const attachment = (id: string, name: string): FileAttachment => ({ id, name, mimeType: "text/plain", size: 5, thumbnailDataUrl: null });
  const original = makeArticle({
    id: "kb-orig",
    title: "Login",
    categoryId: "c",
    pinned: true,
    tags: ["auth"],
    status: "published",
    attachments: [attachment("11111111-aaaa", "log.txt")],
    createdAt: "2026-01-01T00:00:00.000Z",
  });
  const others = [original, makeArticle({ id: "other", categoryId: "c", deletedAt: NOW }), makeArticle({ id: "elsewhere", categoryId: "d" })];

  function duplicate(article = original, ids = ["22222222-bbbb"]) {
    const next = [...ids];
    return duplicateArticle(article, { id: "kb-copy", now: NOW, files: getEvidenceFileStore(), newFileId: () => next.shift()!, articles: () => others });
  }

  test("the copy owns new bytes: removing them from the copy leaves the original readable", async () => {
    const store = getEvidenceFileStore();
    await store.write("11111111-aaaa", new Blob(["hello"]));
    const { copy, skipped } = await duplicate();
    expect(skipped).toEqual([]);
    expect(copy).toEqual({
      ...original,
      id: "kb-copy",
      title: "Login (Copy)",
      order: 2,
      pinned: false,
      attachments: [{ ...original.attachments[0], id: "22222222-bbbb" }],
      createdAt: NOW,
      updatedAt: NOW,
      viewedAt: NOW,
      deletedAt: null,
    });
    await store.remove("22222222-bbbb");
    expect(await (await store.read("11111111-aaaa")).text()).toBe("hello");
  });

  test("an untitled article's copy is named from \"Untitled\"", async () => {
    const { copy } = await duplicate({ ...original, title: "", attachments: [] });
    expect(copy.title).toBe("Untitled (Copy)");
  });

  test("an attachment whose bytes cannot be read is left out of the copy and reported", async () => {
    const store = getEvidenceFileStore();
    await store.write("11111111-aaaa", new Blob(["hello"]));
    const broken = [attachment("../../escape", "evil.txt"), attachment("missing-1", "gone.txt"), attachment("11111111-aaaa", "log.txt")];
    const { copy, skipped } = await duplicate({ ...original, attachments: broken });
    expect(skipped.map((a) => a.name)).toEqual(["evil.txt", "gone.txt"]);
    expect(copy.attachments.map((a) => [a.id, a.name])).toEqual([["22222222-bbbb", "log.txt"]]);
    // Nothing was read from outside the user's folder.
    expect(bridge.calls.some((call) => JSON.stringify(call.args).includes("escape"))).toBe(false);
  });

  test("a failed write fails the duplicate and removes the copies already made", async () => {
    const store = getEvidenceFileStore();
    await store.write("f1", new Blob(["one"]));
    await store.write("f2", new Blob(["two"]));
    const two = { ...original, attachments: [attachment("f1", "one.txt"), attachment("f2", "two.txt")] };
    await expect(duplicate(two, ["copy-1", "fail"])).rejects.toThrow("No space left on device");
    expect([...files.keys()].sort()).toEqual(["evidence/local-guest/f1", "evidence/local-guest/f2"]);
  });
});
