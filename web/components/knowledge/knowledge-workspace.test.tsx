// @vitest-environment happy-dom
import { act, createEvent, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { NAV_EXPANDED_KEY, NAV_LAST_ARTICLE_KEY, NAV_SHOW_EMPTY_KEY, NAV_WIDTH_KEY } from "@/lib/knowledge/preferences";
import type { StorageProvider } from "@/lib/storage";
import { makeArticle, makeCategory } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { KnowledgeArticle, KnowledgeCategory } from "@/lib/types/knowledge";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  params: new URLSearchParams(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useSearchParams: () => mocks.params, usePathname: () => "/knowledge" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  mocks.provider = host.provider();
  mocks.params = new URLSearchParams();
});
afterEach(() => {
  host.remove();
  vi.clearAllMocks();
});

async function settle() {
  for (let i = 0; i < 10; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

async function renderWith({ articles = [], categories }: { articles?: KnowledgeArticle[]; categories?: KnowledgeCategory[] }) {
  for (const category of categories ?? []) await mocks.provider.saveKnowledgeCategory(category);
  for (const article of articles) await mocks.provider.saveKnowledgeArticle(article);
  const { KnowledgeWorkspace } = await import("./knowledge-workspace");
  render(
    <TooltipProvider>
      <KnowledgeWorkspace />
    </TooltipProvider>,
  );
  await screen.findByRole("navigation", { name: "Knowledge navigation" });
  return userEvent.setup();
}

const nav = () => screen.getByRole("navigation", { name: "Knowledge navigation" });
const shownCategories = () =>
  [...nav().querySelectorAll<HTMLElement>("[data-category-id]")].map((block) => [
    block.dataset.categoryId,
    block.querySelector("button[aria-expanded]")!.getAttribute("aria-expanded") === "true",
  ]);
const rowsOf = (categoryId: string) =>
  [...nav().querySelectorAll<HTMLElement>(`[data-category-id="${categoryId}"] [data-article-id]`)].map((row) => row.textContent);
const pinnedRows = () =>
  [...(screen.queryByRole("region", { name: "Pinned" })?.querySelectorAll<HTMLElement>("[data-article-id]") ?? [])].map((row) => row.textContent);
// The title field of the article shown in the editor.
const shownTitle = () => (within(screen.getByRole("region", { name: "Article" })).getByRole("textbox", { name: "Title" }) as HTMLInputElement).value;
const row = (categoryId: string, articleId: string) => nav().querySelector<HTMLElement>(`[data-row-key="${categoryId}:${articleId}"]`)!;

async function activity() {
  return (await mocks.provider.listActivity()).entries.map((entry) => entry.message);
}

async function stored(id: string) {
  return (await mocks.provider.listKnowledgeArticles()).find((article) => article.id === id);
}

// A drag's data as the browser carries it between the events of one drag.
function dataTransfer() {
  const data = new Map<string, string>();
  return {
    get types() {
      return [...data.keys()];
    },
    setData: (type: string, value: string) => void data.set(type, value),
    getData: (type: string) => data.get(type) ?? "",
    dropEffect: "none",
    effectAllowed: "all",
  };
}

// The test DOM has no DragEvent, so the pointer's height is set by hand.
function fireDrag(type: "dragStart" | "dragOver" | "drop" | "dragEnd", target: HTMLElement, transfer: object, clientY = 0) {
  const event = createEvent[type](target, { dataTransfer: transfer });
  Object.defineProperty(event, "clientY", { value: clientY });
  fireEvent(target, event);
}

// Onto a 32 px high target at y 100.
function dragOnto(source: HTMLElement, target: HTMLElement, half: "upper" | "lower") {
  const transfer = dataTransfer();
  target.getBoundingClientRect = () => ({ top: 100, height: 32, bottom: 132, left: 0, right: 200, width: 200, x: 0, y: 100, toJSON: () => ({}) });
  const clientY = half === "upper" ? 115 : 117;
  fireDrag("dragStart", source, transfer);
  fireDrag("dragOver", target, transfer, clientY);
  fireDrag("drop", target, transfer, clientY);
  fireDrag("dragEnd", source, transfer);
}

// The first row's menu when a pinned article is listed twice.
async function menuAction(user: ReturnType<typeof userEvent.setup>, label: string, item: string) {
  await user.click(screen.getAllByRole("button", { name: `More actions for ${label}` })[0]);
  await user.click(await screen.findByRole("menuitem", { name: item }));
  await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
}

const at = (hour: number) => `2026-01-01T${String(hour).padStart(2, "0")}:00:00.000Z`;

describe("navigation", () => {
  test("with nothing stored: 260 px, only the first category with an article unfolded, empty ones hidden", async () => {
    await renderWith({
      articles: [
        makeArticle({ id: "a", title: "Login loops", categoryId: "known-issues", order: 0 }),
        makeArticle({ id: "b", title: "Slow export", categoryId: "known-issues", order: 1 }),
      ],
    });
    expect(nav().style.width).toBe("260px");
    expect(shownCategories()).toEqual([["known-issues", true]]);
    expect(rowsOf("known-issues")).toEqual(["Login loops", "Slow export"]);
    expect(screen.getByText("Select an article, or create a new one.")).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Show empty categories" }));
    expect(shownCategories()).toHaveLength(16);
    expect(localStorage.getItem(NAV_SHOW_EMPTY_KEY)).toBe("1");
    await userEvent.click(within(nav().querySelector<HTMLElement>('[data-category-id="postman"]')!).getByRole("button", { name: "Postman" }));
    expect(JSON.parse(localStorage.getItem(NAV_EXPANDED_KEY)!)).toEqual(["known-issues", "postman"]);
  });

  test("stored width and unfolded set are used; the resize strip clamps and stores on release", async () => {
    localStorage.setItem(NAV_WIDTH_KEY, "500");
    localStorage.setItem(NAV_EXPANDED_KEY, "[]");
    await renderWith({ articles: [makeArticle({ id: "a", categoryId: "known-issues" })] });
    expect(nav().style.width).toBe("320px");
    expect(shownCategories()).toEqual([["known-issues", false]]);

    const strip = screen.getByRole("separator", { name: "Resize navigation" });
    strip.setPointerCapture = () => {};
    fireEvent.pointerDown(strip, { clientX: 400, pointerId: 1 });
    fireEvent.pointerMove(strip, { clientX: 300, pointerId: 1 });
    expect(nav().style.width).toBe("220px");
    expect(localStorage.getItem(NAV_WIDTH_KEY)).toBe("500");
    fireEvent.pointerMove(strip, { clientX: 350, pointerId: 1 });
    fireEvent.pointerUp(strip, { clientX: 350, pointerId: 1 });
    expect(nav().style.width).toBe("270px");
    expect(localStorage.getItem(NAV_WIDTH_KEY)).toBe("270");
  });

  test("searching for regression lists the whole Regression Checklist category, unfolds matches and hides Pinned", async () => {
    const user = await renderWith({
      articles: [
        makeArticle({ id: "r1", title: "Smoke", categoryId: "regression-checklist", order: 0 }),
        makeArticle({ id: "r2", title: "Full pass", categoryId: "regression-checklist", order: 1 }),
        makeArticle({ id: "k1", title: "Crash", content: "Found in regression run", categoryId: "known-issues", pinned: true }),
        makeArticle({ id: "k2", title: "Unrelated", categoryId: "known-issues" }),
      ],
    });
    expect(pinnedRows()).toEqual(["Crash"]);
    await user.type(screen.getByRole("textbox", { name: "Search knowledge" }), "Regression");
    expect(screen.queryByRole("region", { name: "Pinned" })).toBeNull();
    expect(shownCategories()).toEqual([
      ["regression-checklist", true],
      ["known-issues", true],
    ]);
    expect(rowsOf("regression-checklist")).toEqual(["Smoke", "Full pass"]);
    expect(rowsOf("known-issues")).toEqual(["Crash"]);
  });

  test("the address's article is selected first, then the last one opened; opening stores it and its view time", async () => {
    localStorage.setItem(NAV_LAST_ARTICLE_KEY, "b");
    mocks.params = new URLSearchParams("article=a");
    const user = await renderWith({
      articles: [
        makeArticle({ id: "a", title: "From the link", content: "# Heading\n<script>x</script>", categoryId: "postman" }),
        makeArticle({ id: "b", title: "Last opened", categoryId: "known-issues" }),
      ],
    });
    const pane = screen.getByRole("region", { name: "Article" });
    expect(shownTitle()).toBe("From the link");
    // Shown as typed, never as markup.
    expect(within(pane).getByText(/<script>x<\/script>/)).toBeTruthy();
    expect(pane.querySelector("script")).toBeNull();
    // Its category unfolds for it.
    expect(shownCategories()).toContainEqual(["postman", true]);

    await user.click(within(row("known-issues", "b")).getByText("Last opened"));
    expect(shownTitle()).toBe("Last opened");
    expect(localStorage.getItem(NAV_LAST_ARTICLE_KEY)).toBe("b");
    await settle();
    expect((await stored("b"))!.viewedAt > at(10)).toBe(true);

    // The keyboard opens a focused row too.
    row("postman", "a").focus();
    await user.keyboard(" ");
    expect(shownTitle()).toBe("From the link");
    expect(localStorage.getItem(NAV_LAST_ARTICLE_KEY)).toBe("a");
  });
});

describe("when storage fails", () => {
  test("a failed first load shows the failure instead of the pulse, and Retry loads the hub", async () => {
    await mocks.provider.saveKnowledgeArticle(makeArticle({ id: "a", title: "Kept", categoryId: "known-issues" }));
    const select = host.bridge.replies.get("plugin:sql|select")!;
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("error returned from database: (code: 5) database is locked");
    });
    const { KnowledgeWorkspace } = await import("./knowledge-workspace");
    render(<KnowledgeWorkspace />);
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Couldn't load your knowledge articles.");
    expect(alert.textContent).toContain("database is locked");
    expect(document.querySelector("[data-slot=knowledge-loading]")).toBeNull();

    host.bridge.replies.set("plugin:sql|select", select);
    await userEvent.click(within(alert).getByRole("button", { name: "Retry" }));
    await screen.findByRole("navigation", { name: "Knowledge navigation" });
    expect(rowsOf("known-issues")).toEqual(["Kept"]);
  });
});

describe("drag and drop", () => {
  const articles = [
    makeArticle({ id: "k0", title: "K zero", categoryId: "known-issues", order: 0, updatedAt: at(1) }),
    makeArticle({ id: "k1", title: "K one", categoryId: "known-issues", order: 1, updatedAt: at(2) }),
    makeArticle({ id: "k2", title: "K two", categoryId: "known-issues", order: 2, updatedAt: at(3) }),
    makeArticle({ id: "w0", title: "W zero", categoryId: "workarounds", order: 0, updatedAt: at(4) }),
  ];

  test("onto the lower half of another category's second article: third there, renumbered, only it re-stamped", async () => {
    localStorage.setItem(NAV_EXPANDED_KEY, '["known-issues","workarounds"]');
    await renderWith({ articles });
    dragOnto(row("workarounds", "w0"), row("known-issues", "k1"), "lower");
    expect(rowsOf("known-issues")).toEqual(["K zero", "K one", "W zero", "K two"]);
    expect(shownCategories().map(([id]) => id)).toEqual(["known-issues"]);
    await settle();
    const after = await mocks.provider.listKnowledgeArticles();
    const byId = Object.fromEntries(after.map((article) => [article.id, article]));
    expect(["k0", "k1", "w0", "k2"].map((id) => [byId[id].categoryId, byId[id].order])).toEqual([
      ["known-issues", 0],
      ["known-issues", 1],
      ["known-issues", 2],
      ["known-issues", 3],
    ]);
    expect([byId.k0.updatedAt, byId.k1.updatedAt, byId.k2.updatedAt]).toEqual([at(1), at(2), at(3)]);
    expect(byId.w0.updatedAt > at(4)).toBe(true);
  });

  test("onto a category's header moves it to the end; onto its own category nothing changes", async () => {
    localStorage.setItem(NAV_EXPANDED_KEY, '["known-issues","workarounds"]');
    await renderWith({ articles });
    const header = (id: string) => nav().querySelector<HTMLElement>(`[data-category-id="${id}"] [data-slot="category-header"]`)!;
    dragOnto(row("known-issues", "k0"), header("known-issues"), "upper");
    expect(rowsOf("known-issues")).toEqual(["K zero", "K one", "K two"]);
    dragOnto(row("known-issues", "k0"), header("workarounds"), "lower");
    expect(rowsOf("workarounds")).toEqual(["W zero", "K zero"]);
    expect(rowsOf("known-issues")).toEqual(["K one", "K two"]);
  });

  test("a category header dropped on the upper half of another goes before it, and orders are stored", async () => {
    localStorage.setItem(NAV_SHOW_EMPTY_KEY, "1");
    await renderWith({ articles });
    const header = (id: string) => nav().querySelector<HTMLElement>(`[data-category-id="${id}"] [data-slot="category-header"]`)!;
    const transfer = dataTransfer();
    fireEvent.dragStart(header("general-documentation"), { dataTransfer: transfer });
    expect(transfer.getData("application/x-knowledge-category-id")).toBe("general-documentation");
    fireEvent.dragStart(row("known-issues", "k0"), { dataTransfer: transfer });
    expect(transfer.getData("application/x-knowledge-article-id")).toBe("k0");
    dragOnto(header("general-documentation"), header("testing-guides"), "upper");
    expect(shownCategories().slice(0, 2).map(([id]) => id)).toEqual(["general-documentation", "testing-guides"]);
    await settle();
    const orders = Object.fromEntries((await mocks.provider.listKnowledgeCategories()).map((c) => [c.id, c.order]));
    expect([orders["general-documentation"], orders["testing-guides"], orders["best-practices"]]).toEqual([0, 1, 15]);
  });

  test("a row never drops onto an article whose category is gone", async () => {
    await renderWith({
      categories: [makeCategory({ id: "mine", order: 0 })],
      articles: [
        makeArticle({ id: "a", title: "Mine", categoryId: "mine", order: 0 }),
        makeArticle({ id: "o", title: "Orphan", categoryId: "deleted", pinned: true }),
      ],
    });
    dragOnto(row("mine", "a"), nav().querySelector<HTMLElement>('[data-row-key="pinned:o"]')!, "lower");
    expect(rowsOf("mine")).toEqual(["Mine"]);
    await settle();
    expect((await stored("a"))!.categoryId).toBe("mine");
  });
});

describe("categories", () => {
  test("a new category: orange after the built-ins, switched-on empty categories, unfolded, logged", async () => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", categoryId: "known-issues" })] });
    await user.click(screen.getByRole("button", { name: "New category" }));
    const dialog = await screen.findByRole("dialog", { name: "New Category" });
    const create = within(dialog).getByRole("button", { name: "Create" });
    expect(create.hasAttribute("disabled") || create.getAttribute("aria-disabled") === "true").toBe(true);
    expect(within(dialog).getByRole("button", { name: "orange" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(dialog).getByRole("button", { name: "Folder" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(dialog).getAllByRole("button", { pressed: false }).length + 2).toBe(23 + 14);
    await user.type(within(dialog).getByPlaceholderText("e.g. Payments"), "  Payments {Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "New Category" })).toBeNull());

    const categories = await mocks.provider.listKnowledgeCategories();
    const created = categories.find((category) => category.name === "Payments")!;
    expect(created).toMatchObject({ icon: "Folder", color: "orange", builtin: false, deletedAt: null, order: 16 });
    expect(created.id).toMatch(/^cat-\d+-[a-z0-9]{0,6}$/);
    expect(localStorage.getItem(NAV_SHOW_EMPTY_KEY)).toBe("1");
    expect(shownCategories()).toContainEqual([created.id, true]);
    expect(shownCategories().at(-1)).toEqual([created.id, true]);
    expect(await activity()).toEqual(['Created Knowledge Hub category "Payments"']);

    await user.click(screen.getByRole("button", { name: "New category" }));
    const next = await screen.findByRole("dialog", { name: "New Category" });
    expect(within(next).getByRole("button", { name: "amber" }).getAttribute("aria-pressed")).toBe("true");
  });

  test("renaming keeps the category's place and writes no activity", async () => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", categoryId: "known-issues" })] });
    await menuAction(user, "Known Issues", "Rename Category");
    const dialog = await screen.findByRole("dialog", { name: "Edit Category" });
    const name = within(dialog).getByDisplayValue("Known Issues");
    await user.clear(name);
    await user.type(name, "Bugs");
    await user.click(within(dialog).getByRole("button", { name: "Bug" }));
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await settle();
    const bugs = (await mocks.provider.listKnowledgeCategories()).find((category) => category.id === "known-issues")!;
    expect(bugs).toMatchObject({ name: "Bugs", builtin: true, order: 7 });
    expect(await activity()).toEqual([]);
  });

  test("deleting Meeting Notes hides its articles from the tree; a pinned one stays under Pinned and opens", async () => {
    const user = await renderWith({
      articles: [
        makeArticle({ id: "m1", title: "Standup", categoryId: "meeting-notes", pinned: true }),
        makeArticle({ id: "m2", title: "Retro", categoryId: "meeting-notes" }),
      ],
    });
    await menuAction(user, "Meeting Notes", "Delete Category");
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete this category?")).toBeTruthy();
    expect(
      within(dialog).getByText(`Articles in "Meeting Notes" will keep their category reference, but it won't appear in the sidebar anymore.`),
    ).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    expect(shownCategories()).toEqual([]);
    expect(pinnedRows()).toEqual(["Standup"]);
    await user.click(within(screen.getByRole("region", { name: "Pinned" })).getByText("Standup"));
    expect(within(screen.getByRole("region", { name: "Article" })).getByText("Category")).toBeTruthy();
    await settle();
    expect((await stored("m2"))!.categoryId).toBe("meeting-notes");
    expect((await mocks.provider.listKnowledgeCategories()).some((category) => category.id === "meeting-notes")).toBe(false);
    expect(await activity()).toEqual(['Deleted Knowledge Hub category "Meeting Notes"']);
  });
});

describe("article actions", () => {
  test("rename applies a trimmed new title on Enter and gives up on Escape", async () => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", title: "Old", categoryId: "known-issues", updatedAt: at(1) })] });
    await menuAction(user, "Old", "Rename");
    const field = await screen.findByRole("textbox", { name: "Article title" });
    await waitFor(() => expect(document.activeElement).toBe(field));
    await user.clear(field);
    await user.type(field, "Nope{Escape}");
    expect(rowsOf("known-issues")).toEqual(["Old"]);

    await menuAction(user, "Old", "Rename");
    const again = await screen.findByRole("textbox", { name: "Article title" });
    await waitFor(() => expect(document.activeElement).toBe(again));
    await user.clear(again);
    await user.type(again, "  New  {Enter}");
    expect(rowsOf("known-issues")).toEqual(["New"]);
    await settle();
    expect((await stored("a"))!.title).toBe("New");
    expect((await stored("a"))!.updatedAt > at(1)).toBe(true);
    expect(await activity()).toEqual([]);
  });

  test("pin lists it under Pinned too; move appends it to the chosen category", async () => {
    localStorage.setItem(NAV_EXPANDED_KEY, '["known-issues","postman"]');
    const user = await renderWith({
      articles: [
        makeArticle({ id: "a", title: "Alpha", categoryId: "known-issues", order: 0 }),
        makeArticle({ id: "p", title: "Post", categoryId: "postman", order: 0 }),
      ],
    });
    // A right-click opens the row's menu.
    fireEvent.contextMenu(row("known-issues", "a"));
    await user.click(await screen.findByRole("menuitem", { name: "Pin" }));
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(pinnedRows()).toEqual(["Alpha"]);
    await user.click(screen.getAllByRole("button", { name: "More actions for Alpha" })[1]);
    await user.click(await screen.findByRole("menuitem", { name: "Move" }));
    const targets = await screen.findByRole("menu", { name: "Move" });
    expect(within(targets).getAllByRole("menuitem")).toHaveLength(15);
    expect(within(targets).queryByRole("menuitem", { name: "Known Issues" })).toBeNull();
    // The submenu's positioner ignores pointers while it settles; a click is what counts.
    fireEvent.click(within(targets).getByRole("menuitem", { name: "Postman" }));
    expect(rowsOf("postman")).toEqual(["Post", "Alpha"]);
  });

  test("opened from the keyboard, a row's menu highlights its first item on its first open as on the next ones", async () => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", title: "Alpha", categoryId: "known-issues" })] });
    const highlightedOnOpen = async (key: string) => {
      screen.getByRole("button", { name: "More actions for Alpha" }).focus();
      await user.keyboard(key);
      const menu = await screen.findByRole("menu");
      await waitFor(() => expect(within(menu).queryByRole("menuitem", { name: "Rename" })?.hasAttribute("data-highlighted")).toBe(true));
      const highlighted = within(menu).getAllByRole("menuitem").filter((item) => item.hasAttribute("data-highlighted"));
      const focused = document.activeElement?.textContent;
      await user.keyboard("{Escape}");
      await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
      return { highlighted: highlighted.map((item) => item.textContent), focused };
    };
    const first = await highlightedOnOpen("{Enter}");
    expect(first).toEqual({ highlighted: ["Rename"], focused: "Rename" });
    expect(await highlightedOnOpen("{Enter}")).toEqual(first);
    expect(await highlightedOnOpen(" ")).toEqual(first);
  });

  test("duplicate: a selected copy at the end of its category, logged", async () => {
    const user = await renderWith({
      articles: [
        makeArticle({ id: "a", title: "Alpha", categoryId: "known-issues", order: 0, pinned: true, tags: ["x"] }),
        makeArticle({ id: "gone", title: "Archived", categoryId: "known-issues", order: 1, deletedAt: new Date().toISOString() }),
      ],
    });
    await menuAction(user, "Alpha", "Duplicate");
    await waitFor(() => expect(rowsOf("known-issues")).toEqual(["Alpha", "Alpha (Copy)"]));
    expect(shownTitle()).toBe("Alpha (Copy)");
    await settle();
    const copy = (await mocks.provider.listKnowledgeArticles()).find((article) => article.title === "Alpha (Copy)")!;
    expect(copy).toMatchObject({ order: 2, pinned: false, tags: ["x"], deletedAt: null });
    expect(copy.id).toMatch(/^kb-\d+-/);
    expect(localStorage.getItem(NAV_LAST_ARTICLE_KEY)).toBe(copy.id);
    expect(await activity()).toEqual(['Duplicated Knowledge Hub article "Alpha (Copy)"']);
  });

  test("archive, restore and delete forever, each confirmed and logged", async () => {
    localStorage.setItem(NAV_LAST_ARTICLE_KEY, "a");
    const user = await renderWith({ articles: [makeArticle({ id: "a", title: "", categoryId: "known-issues", updatedAt: at(1) })] });
    expect(shownTitle()).toBe("");
    await menuAction(user, "Untitled", "Delete");
    let dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Move this article to the Archive?")).toBeTruthy();
    expect(within(dialog).getByText(`"Untitled" will move to the Archive, where it's kept for 30 days before permanent removal.`)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Move to Archive" }));
    expect(screen.getByText("Select an article, or create a new one.")).toBeTruthy();
    expect(localStorage.getItem(NAV_LAST_ARTICLE_KEY)).toBeNull();
    expect(mocks.toast.success).not.toHaveBeenCalled();
    await settle();
    const archived = (await stored("a"))!;
    expect(archived.deletedAt).not.toBeNull();
    expect(archived.updatedAt).toBe(at(1));

    await user.click(screen.getByRole("button", { name: /^Archive/ }));
    const list = screen.getByRole("list", { name: "Archived articles" });
    await user.click(within(list).getByRole("button", { name: "Restore" }));
    expect(screen.getByText("Nothing in the archive.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: /^Archive/ }));
    expect(rowsOf("known-issues")).toEqual(["Untitled"]);

    await menuAction(user, "Untitled", "Delete");
    await user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Move to Archive" }));
    await user.click(screen.getByRole("button", { name: /^Archive/ }));
    await user.click(within(screen.getByRole("list", { name: "Archived articles" })).getByRole("button", { name: "Delete Forever" }));
    dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText(`"Untitled" will be permanently deleted. This can't be undone.`)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete Forever" }));
    expect(screen.getByText("Nothing in the archive.")).toBeTruthy();
    await settle();
    expect(await stored("a")).toBeUndefined();
    expect(await activity()).toEqual([
      'Permanently deleted Knowledge Hub article "Untitled"',
      'Archived Knowledge Hub article "Untitled"',
      'Restored Knowledge Hub article "Untitled"',
      'Archived Knowledge Hub article "Untitled"',
    ]);
  });

  test("archiving a selection: ctrl-click and shift-click over the shown rows, one entry and one toast", async () => {
    localStorage.setItem(NAV_EXPANDED_KEY, '["known-issues"]');
    const user = await renderWith({
      articles: [
        makeArticle({ id: "a", title: "A", categoryId: "known-issues", order: 0 }),
        makeArticle({ id: "b", title: "B", categoryId: "known-issues", order: 1 }),
        makeArticle({ id: "c", title: "C", categoryId: "known-issues", order: 2 }),
        makeArticle({ id: "d", title: "D", categoryId: "known-issues", order: 3 }),
      ],
    });
    fireEvent.click(row("known-issues", "b"), { ctrlKey: true });
    fireEvent.click(row("known-issues", "d"), { shiftKey: true });
    const bar = screen.getByRole("toolbar", { name: "Selected articles" });
    expect(within(bar).getByText("3 selected")).toBeTruthy();
    await user.click(within(bar).getByRole("button", { name: /Delete/ }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Move 3 articles to the Archive?")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Move to Archive" }));
    expect(rowsOf("known-issues")).toEqual(["A"]);
    expect(screen.queryByRole("toolbar", { name: "Selected articles" })).toBeNull();
    expect(mocks.toast.success).toHaveBeenCalledWith("Moved 3 articles to the Archive.");
    await settle();
    expect(await activity()).toEqual(["Archived 3 Knowledge Hub articles"]);
  });
});

describe("keyboard", () => {
  test("n types inside the search box, opens New Article elsewhere; / and Ctrl+K focus the search", async () => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", categoryId: "known-issues" })] });
    const search = screen.getByRole("textbox", { name: "Search knowledge" });
    await user.click(search);
    await user.keyboard("n");
    expect((search as HTMLInputElement).value).toBe("n");
    expect(screen.queryByRole("dialog", { name: "New Article" })).toBeNull();
    await user.keyboard("/");
    expect((search as HTMLInputElement).value).toBe("n/");

    search.blur();
    await user.keyboard("{Control>}n{/Control}");
    expect(screen.queryByRole("dialog", { name: "New Article" })).toBeNull();
    await user.keyboard("/");
    expect(document.activeElement).toBe(search);
    search.blur();
    await user.keyboard("{Control>}k{/Control}");
    expect(document.activeElement).toBe(search);
    search.blur();

    await user.keyboard("N");
    const dialog = await screen.findByRole("dialog", { name: "New Article" });
    await user.click(within(dialog).getByRole("button", { name: "Blank Article" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "New Article" })).toBeNull());
    expect(shownTitle()).toBe("");
    await settle();
    const created = (await mocks.provider.listKnowledgeArticles()).find((article) => article.id !== "a")!;
    // No category chosen: the first one.
    expect(created).toMatchObject({ title: "", categoryId: "testing-guides", order: 0, author: "You", status: "draft" });
    expect(await activity()).toEqual(['Created Knowledge Hub article "Untitled"']);
  });

  test.each([
    ["Blank Article", { title: "", content: "", categoryId: "automation", order: 1 }],
    [
      "SQL Snippets",
      {
        title: "SQL Snippets",
        content: "# SQL Snippets — {Topic}\n\n```sql\nSELECT *\nFROM table_name\nWHERE condition = 'value';\n```\n\n## When to use\n",
        categoryId: "sql-queries",
        order: 0,
      },
    ],
  ])("from Automation's menu, %s is filed by its template, else there", async (tile, expected) => {
    const user = await renderWith({ articles: [makeArticle({ id: "a", categoryId: "automation" })] });
    await menuAction(user, "Automation", "Create Article");
    await user.click(within(await screen.findByRole("dialog", { name: "New Article" })).getByRole("button", { name: tile }));
    await settle();
    const created = (await mocks.provider.listKnowledgeArticles()).find((article) => article.id !== "a")!;
    expect(created).toMatchObject(expected);
  });
});
