// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { NAV_LAST_ARTICLE_KEY } from "@/lib/knowledge/preferences";
import type { StorageProvider } from "@/lib/storage";
import { makeArticle } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { KnowledgeArticle } from "@/lib/types/knowledge";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), warning: vi.fn() }),
  openExternalUrl: vi.fn(async (_url: string) => {}),
  downloadBlob: vi.fn(async (_blob: Blob, _name: string) => true),
  files: new Map<string, Blob>(),
}));
// The browser's own store keeps no Blob under happy-dom; this one keeps them in memory.
vi.mock("@/lib/host/evidence-file-store", () => ({
  getEvidenceFileStore: () => ({
    write: async (id: string, blob: Blob) => void mocks.files.set(id, blob),
    read: async (id: string) => {
      const blob = mocks.files.get(id);
      if (!blob) throw new Error("Evidence file not found.");
      return blob;
    },
    remove: async (id: string) => void mocks.files.delete(id),
    getObjectUrl: async (id: string) => {
      const blob = mocks.files.get(id);
      if (!blob) throw new Error("Evidence file not found.");
      return URL.createObjectURL(blob);
    },
  }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useSearchParams: () => new URLSearchParams(), usePathname: () => "/knowledge" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/host/external-url", () => ({ openExternalUrl: mocks.openExternalUrl }));
vi.mock("@/lib/host/download", () => ({ downloadBlob: mocks.downloadBlob }));

const at = (minute: number) => new Date(Date.UTC(2026, 0, 1, 9, minute)).toISOString();

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  mocks.provider = host.provider();
});
afterEach(() => {
  vi.useRealTimers();
  host.remove();
  vi.clearAllMocks();
  mocks.files.clear();
  localStorage.clear();
});

async function settle() {
  for (let i = 0; i < 10; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

async function open(articles: KnowledgeArticle[]) {
  for (const article of articles) await mocks.provider.saveKnowledgeArticle(article);
  localStorage.setItem(NAV_LAST_ARTICLE_KEY, articles[0].id);
  const { KnowledgeWorkspace } = await import("./knowledge-workspace");
  render(
    <TooltipProvider>
      <KnowledgeWorkspace />
    </TooltipProvider>,
  );
  await screen.findByRole("textbox", { name: "Title" });
  await settle();
  return userEvent.setup();
}

const stored = async (id: string) => (await mocks.provider.listKnowledgeArticles()).find((article) => article.id === id)!;
const title = () => screen.getByRole("textbox", { name: "Title" }) as HTMLInputElement;
const content = () => screen.getByRole("textbox", { name: "Content" }) as HTMLTextAreaElement;
const saveState = () => screen.getByRole("status").textContent;

describe("saving", () => {
  test("a title typed, then a status chosen within a second: after the delay both are stored", async () => {
    await open([makeArticle({ id: "a", title: "Old", status: "draft", categoryId: "automation", updatedAt: at(1) })]);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(title(), { target: { value: "New title" } });
    expect(saveState()).toBe("Saving…");
    await act(() => vi.advanceTimersByTimeAsync(600));
    fireEvent.change(screen.getByRole("combobox", { name: "Status" }), { target: { value: "published" } });
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(await stored("a")).toMatchObject({ title: "Old", status: "published" });

    await act(() => vi.advanceTimersByTimeAsync(200));
    expect(await stored("a")).toMatchObject({ title: "New title", status: "published" });
    expect(saveState()).toBe("Saved");
  });

  test("text the database refuses is never shown as saved: it stays, and the next change stores it once the database accepts", async () => {
    await open([makeArticle({ id: "a", title: "T", content: "body", updatedAt: at(1) })]);
    host.db.run("CREATE TRIGGER refuse BEFORE INSERT ON knowledge_articles BEGIN SELECT RAISE(ABORT, 'refused'); END");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(content(), { target: { value: "body typed" } });
    await act(() => vi.advanceTimersByTimeAsync(1_200));
    vi.useRealTimers();
    await waitFor(() => expect(saveState()).toBe("Not saved"));
    await settle();
    expect(content().value).toBe("body typed");
    expect((await stored("a")).content).toBe("body");

    host.db.run("DROP TRIGGER refuse");
    fireEvent.change(content(), { target: { value: "body typed!" } });
    expect(saveState()).toBe("Saving…");
    await waitFor(() => expect(saveState()).toBe("Saved"), { timeout: 2_000 });
    expect((await stored("a")).content).toBe("body typed!");
  });

  test("each change restarts the delay; typing back to the stored text leaves nothing to save", async () => {
    await open([makeArticle({ id: "a", title: "T", content: "body", updatedAt: at(1) })]);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.change(content(), { target: { value: "body 1" } });
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    fireEvent.change(content(), { target: { value: "body 12" } });
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect((await stored("a")).content).toBe("body");
    await act(() => vi.advanceTimersByTimeAsync(200));
    expect((await stored("a")).content).toBe("body 12");

    const stamp = (await stored("a")).updatedAt;
    fireEvent.change(content(), { target: { value: "body 123" } });
    fireEvent.change(content(), { target: { value: "body 12" } });
    expect(saveState()).toBe("Saved");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect((await stored("a")).updatedAt).toBe(stamp);
  });

  test("Ctrl+S saves at once, also an unchanged article, and keeps the key from the browser", async () => {
    await open([makeArticle({ id: "a", title: "T", updatedAt: at(1) })]);
    const event = new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    await settle();
    expect((await stored("a")).updatedAt > at(1)).toBe(true);

    fireEvent.change(title(), { target: { value: "Typed" } });
    fireEvent.keyDown(window, { key: "S", metaKey: true });
    await settle();
    expect((await stored("a")).title).toBe("Typed");
  });

  test("a rename from the navigation shows in the editor and is not undone by a later save", async () => {
    const user = await open([makeArticle({ id: "a", title: "Old", categoryId: "automation", updatedAt: at(1) })]);
    await user.click(screen.getAllByRole("button", { name: "More actions for Old" })[0]);
    await user.click(await screen.findByRole("menuitem", { name: "Rename" }));
    await user.keyboard("{Control>}a{/Control}Renamed{Enter}");
    await waitFor(() => expect(title().value).toBe("Renamed"));
    expect(saveState()).toBe("Saved");
    fireEvent.keyDown(window, { key: "s", ctrlKey: true });
    await settle();
    expect((await stored("a")).title).toBe("Renamed");
  });

  test("opening another article first saves the edit pending in the one left", async () => {
    const user = await open([
      makeArticle({ id: "a", title: "First", content: "one", categoryId: "automation", updatedAt: at(2) }),
      makeArticle({ id: "b", title: "Second", content: "two", categoryId: "automation", updatedAt: at(1) }),
    ]);
    fireEvent.change(content(), { target: { value: "one, edited" } });
    const row = document.querySelector<HTMLElement>('[data-row-key="automation:b"]')!;
    await user.click(within(row).getByText("Second"));
    await settle();
    expect(title().value).toBe("Second");
    expect(content().value).toBe("two");
    expect((await stored("a")).content).toBe("one, edited");
    expect((await stored("b")).content).toBe("two");
  });
});

describe("files", () => {
  const png = (name = "shot.png") => new File([new Uint8Array([137, 80, 78, 71])], name, { type: "image/png" });

  test("a pasted screenshot is stored and embedded; a pasted file that is no image is ignored", async () => {
    const user = await open([makeArticle({ id: "a", content: "Intro", updatedAt: at(1) })]);
    content().setSelectionRange(5, 5);
    fireEvent.paste(content(), { clipboardData: { files: [new File(["x"], "notes.txt", { type: "text/plain" })], getData: () => "" } });
    await settle();
    expect(content().value).toBe("Intro");

    fireEvent.paste(content(), { clipboardData: { files: [png()], getData: () => "" } });
    await waitFor(() => expect(content().value).toMatch(/^Intro\n\n!\[shot\.png\]\(kb-evidence:([0-9a-f-]{36})\)\n\n$/));
    const id = /kb-evidence:([0-9a-f-]{36})/.exec(content().value)![1];
    expect(mocks.files.get(id)?.size).toBe(4);
    expect((await stored("a")).attachments).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Preview" }));
    const preview = screen.getByRole("region", { name: "Preview" });
    await waitFor(() => expect(within(preview).getByRole("img", { name: "shot.png" }).getAttribute("src")).toMatch(/^blob:/));
  });

  test("an image whose bytes are gone shows the failure box and a console line", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const user = await open([makeArticle({ id: "a", content: "![gone](kb-evidence:missing-id)", updatedAt: at(1) })]);
    await user.click(screen.getByRole("button", { name: "Preview" }));
    expect(await screen.findByText('Couldn\'t load "gone".')).toBeTruthy();
    expect(error).toHaveBeenCalledWith('Knowledge Hub: failed to load evidence image "missing-id"');
  });

  test("attached files append to the article as stored then; inert ones open inside, others download; remove drops the bytes", async () => {
    const user = await open([makeArticle({ id: "a", status: "draft", updatedAt: at(1) })]);
    const notes = new File(["<b>as text</b>"], "notes.txt", { type: "text/plain" });
    const page = new File(["<script>parent.x=1</script>"], "page.html", { type: "text/html" });
    const input = document.getElementById("knowledge-attachment-input") as HTMLInputElement;
    fireEvent.change(screen.getByRole("combobox", { name: "Status" }), { target: { value: "needs_review" } });
    await user.upload(input, [notes, page]);
    await waitFor(async () => expect((await stored("a")).attachments).toHaveLength(2));
    const record = await stored("a");
    expect(record.status).toBe("needs_review");
    expect(record.attachments.map(({ name, mimeType, size }) => [name, mimeType, size])).toEqual([
      ["notes.txt", "text/plain", 14],
      ["page.html", "text/html", 27],
    ]);
    expect(input.value).toBe("");

    await user.click(screen.getByRole("button", { name: "notes.txt" }));
    const viewer = await screen.findByRole("dialog", { name: "notes.txt" });
    expect(await within(viewer).findByText("<b>as text</b>")).toBeTruthy();
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    await user.click(screen.getByRole("button", { name: "page.html" }));
    await waitFor(() => expect(mocks.downloadBlob).toHaveBeenCalledTimes(1));
    expect(mocks.downloadBlob.mock.calls[0][1]).toBe("page.html");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.querySelector("iframe")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Download notes.txt" }));
    await waitFor(() => expect(mocks.downloadBlob).toHaveBeenCalledTimes(2));
    expect(mocks.downloadBlob.mock.calls[1][1]).toBe("notes.txt");

    const removedId = record.attachments[0].id;
    await user.click(screen.getByRole("button", { name: "Remove notes.txt" }));
    await waitFor(async () => expect((await stored("a")).attachments.map((file) => file.name)).toEqual(["page.html"]));
    await waitFor(() => expect(mocks.files.has(removedId)).toBe(false));
    expect(mocks.files.size).toBe(1);
  });
});

test("preview links open outside the app; script addresses do nothing", async () => {
  const user = await open([makeArticle({ id: "a", content: "[site](https://example.com/a) [bad](javascript:alert(1))", updatedAt: at(1) })]);
  await user.click(screen.getByRole("button", { name: "Split" }));
  const preview = screen.getByRole("region", { name: "Preview" });
  const site = within(preview).getByText("site");
  const click = new MouseEvent("click", { bubbles: true, cancelable: true });
  act(() => void site.dispatchEvent(click));
  expect(click.defaultPrevented).toBe(true);
  expect(mocks.openExternalUrl).toHaveBeenCalledWith("https://example.com/a");
  await user.click(within(preview).getByText("bad"));
  expect(mocks.openExternalUrl).toHaveBeenCalledTimes(1);
});
