// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { KANBAN_DELETED_RETENTION_MS, KANBAN_STORAGE_KEY, type KanbanCard } from "@/lib/kanban/cards";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { KanbanBoard } from "./kanban-board";
import { mountModelChat, startFakeModelChat, type FakeModelChat, type ModelChatController } from "../../../tests/fakes/model-chat.mjs";
import { makeCard } from "@/lib/kanban/test-fixtures";

const mocks = vi.hoisted(() => ({
  settings: undefined as unknown as AppSettings,
  files: new Map<string, Blob>(),
  removeFails: new Set<string>(),
  logActivity: vi.fn(async () => true),
  push: vi.fn(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/settings/use-settings", () => ({ useSettings: () => ({ settings: mocks.settings, loaded: true }) }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity: mocks.logActivity }));
vi.mock("@/lib/stores/use-evidence", () => ({ useEvidence: () => ({ evidenceItems: [], evidenceCases: [] }) }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }) }));
// Same contract as the real stores: removing a file already gone succeeds.
vi.mock("@/lib/host/evidence-file-store", () => ({
  getEvidenceFileStore: () => ({
    write: async (id: string, blob: Blob) => void mocks.files.set(id, blob),
    read: async (id: string) => mocks.files.get(id)!,
    remove: async (id: string) => {
      if (mocks.removeFails.has(id)) throw new Error("Permission denied");
      mocks.files.delete(id);
    },
    getObjectUrl: async () => "blob:x",
  }),
}));

let server: FakeModelChat;
let ollama: ModelChatController;
beforeAll(async () => {
  server = await startFakeModelChat("anthropic");
  ollama = mountModelChat(server.server, "ollama");
});
afterAll(() => server.close());

beforeEach(() => {
  localStorage.clear();
  mocks.files.clear();
  mocks.removeFails.clear();
  ollama.clear();
  server.requests.length = 0;
  mocks.settings = { ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: server.origin, model: "llama3.1" } };
  Element.prototype.scrollIntoView = vi.fn();
  window.history.replaceState(null, "", "/kanban");
});
afterEach(() => vi.clearAllMocks());

const attachment = (id: string) => ({ id, name: `${id}.txt`, mimeType: "text/plain", size: 3, thumbnailDataUrl: null });


const stored = (): KanbanCard[] => JSON.parse(localStorage.getItem(KANBAN_STORAGE_KEY) ?? "null");
const tile = (id: string) => document.querySelector<HTMLElement>(`[data-card-id="${id}"]`)!;
const column = (name: string) => screen.getByRole("region", { name });

async function renderBoard(cards?: KanbanCard[] | string) {
  if (cards !== undefined) localStorage.setItem(KANBAN_STORAGE_KEY, typeof cards === "string" ? cards : JSON.stringify(cards));
  render(
    <TooltipProvider>
      <KanbanBoard />
    </TooltipProvider>,
  );
  return userEvent.setup();
}

describe("the board", () => {
  test("unreadable storage shows an empty board; a search that hides everything says so", async () => {
    const user = await renderBoard("{broken");
    expect(within(column("To Do")).getByText("No tasks here yet")).toBeTruthy();
    await user.type(screen.getByRole("textbox", { name: "Search tasks" }), "x");
    expect(within(column("Done")).getByText("No tasks match your filters")).toBeTruthy();
  });

  test("creates a task with comma-split labels, appended, highlighted and logged", async () => {
    const user = await renderBoard([makeCard("first")]);
    await user.click(screen.getByRole("button", { name: "Add card to In Progress" }));
    const dialog = await screen.findByRole("dialog", { name: "New Task" });
    const labels = within(dialog).getByRole("textbox", { name: "Labels" });
    await user.type(labels, "regression, blocker,{Enter}");
    await user.type(labels, "blocker,  ui");
    await user.type(within(dialog).getByRole("textbox", { name: "Task title" }), "  Check export  {Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const [, created] = stored();
    expect(created).toMatchObject({ title: "Check export", column: "in-progress", labels: ["regression", "blocker", "ui"], pinned: false, deletedAt: null });
    expect(created.id).toMatch(/^card-\d+-[0-9a-z]{1,6}$/);
    expect(mocks.logActivity).toHaveBeenCalledWith('Created Kanban task "Check export"');
    expect(tile(created.id).dataset.highlighted).toBe("true");
  });

  test("drops before a card in another column log the move; a drop on its own column does not", async () => {
    await renderBoard([makeCard("a"), makeCard("b", { column: "done" }), makeCard("c", { column: "done" })]);
    // The card's box is empty in this DOM, so any pointer counts as its lower half.
    const dataTransfer = new DataTransferStub();
    fireEvent.dragStart(tile("a"), { dataTransfer });
    fireEvent.dragOver(tile("c"), { dataTransfer, clientY: 0 });
    fireEvent.drop(tile("c"), { dataTransfer, clientY: 0 });
    expect(stored().map((c) => `${c.id}:${c.column}`)).toEqual(["b:done", "c:done", "a:done"]);
    expect(mocks.logActivity).toHaveBeenCalledWith('Moved Kanban task "a" to Done');

    mocks.logActivity.mockClear();
    fireEvent.dragStart(tile("b"), { dataTransfer });
    fireEvent.dragOver(column("Done"), { dataTransfer });
    fireEvent.drop(column("Done"), { dataTransfer });
    expect(stored().map((c) => c.id)).toEqual(["b", "c", "a"]);
    expect(mocks.logActivity).not.toHaveBeenCalled();
  });

  test("bin: moved there with the confirmation, restored, deleted forever even with its file gone", async () => {
    mocks.files.set("kept", new Blob(["abc"]));
    const user = await renderBoard([makeCard("Fix", { attachments: [attachment("kept"), attachment("gone")] })]);
    await user.click(within(tile("Fix")).getByRole("button", { name: "Delete card" }));
    const confirm = await screen.findByRole("alertdialog");
    expect(confirm.textContent).toContain("\"Fix\" will move to the Recycle Bin, where it's kept for 30 days before permanent removal.");
    await user.click(within(confirm).getByRole("button", { name: "Move to Recycle Bin" }));
    expect(stored()[0].deletedAt).not.toBeNull();
    expect(mocks.logActivity).toHaveBeenCalledWith('Moved Kanban task "Fix" to Recycle Bin');

    const binButton = screen.getByRole("button", { name: "Recycle Bin" });
    expect(binButton.textContent).toBe("1");
    await user.click(binButton);
    let bin = await screen.findByRole("dialog", { name: "Recycle Bin" });
    await user.click(within(bin).getByRole("button", { name: "Restore" }));
    expect(stored()[0].deletedAt).toBeNull();
    expect(within(bin).getByText("Nothing here.")).toBeTruthy();
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    await user.click(within(tile("Fix")).getByRole("button", { name: "Delete card" }));
    await user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Move to Recycle Bin" }));
    await user.click(binButton);
    bin = await screen.findByRole("dialog", { name: "Recycle Bin" });
    await user.click(within(bin).getByRole("button", { name: "Delete Forever" }));
    await waitFor(() => expect(stored()).toEqual([]));
    expect(mocks.files.size).toBe(0);
    expect(mocks.logActivity).toHaveBeenCalledWith('Permanently deleted Kanban task "Fix"');
  });

  test("a file that cannot be deleted keeps its card in the bin", async () => {
    mocks.removeFails.add("locked");
    const user = await renderBoard([makeCard("Fix", { attachments: [attachment("locked")], deletedAt: new Date().toISOString() })]);
    await user.click(screen.getByRole("button", { name: "Recycle Bin" }));
    await user.click(within(await screen.findByRole("dialog", { name: "Recycle Bin" })).getByRole("button", { name: "Delete Forever" }));
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith('Couldn\'t delete "Fix": Permission denied'));
    expect(stored()).toHaveLength(1);
  });

  test("opening the page purges cards binned over 30 days, with their files, and keeps newer ones", async () => {
    mocks.files.set("old-file", new Blob(["abc"]));
    const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
    await renderBoard([
      makeCard("old", { deletedAt: ago(KANBAN_DELETED_RETENTION_MS + 60_000), attachments: [attachment("old-file"), attachment("missing")] }),
      makeCard("recent", { deletedAt: ago(29 * 86_400_000) }),
    ]);
    expect(stored().map((c) => c.id)).toEqual(["recent"]);
    await waitFor(() => expect(mocks.files.has("old-file")).toBe(false));
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });

  test("?task= rings that card once loaded", async () => {
    window.history.replaceState(null, "", "/kanban?task=b");
    await renderBoard([makeCard("a"), makeCard("b")]);
    expect(tile("b").dataset.highlighted).toBe("true");
    expect(tile("a").dataset.highlighted).toBeUndefined();
    expect(Element.prototype.scrollIntoView).toHaveBeenCalledWith({ behavior: "smooth", block: "nearest" });
  });
});

describe("attachments in the task dialog", () => {
  const upload = async (user: ReturnType<typeof userEvent.setup>, name: string) => {
    const input = document.querySelector<HTMLInputElement>('[data-slot="task-upload-input"]')!;
    await user.upload(input, new File(["new"], name, { type: "" }));
    await screen.findByText(name);
  };

  test("cancel deletes the files uploaded meanwhile and keeps a removed file", async () => {
    mocks.files.set("old", new Blob(["abc"]));
    const user = await renderBoard([makeCard("Fix", { attachments: [attachment("old")] })]);
    await user.click(tile("Fix"));
    const dialog = await screen.findByRole("dialog", { name: "Edit Task" });
    await upload(user, "new.log");
    expect(mocks.files.size).toBe(2);
    await user.click(within(dialog).getByRole("button", { name: "Remove attachment old.txt" }));
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await user.click(within(await screen.findByRole("alertdialog", { name: "Discard changes?" })).getByRole("button", { name: "Discard" }));
    await waitFor(() => expect([...mocks.files.keys()]).toEqual(["old"]));
    expect(stored()[0].attachments).toEqual([attachment("old")]);
  });

  test("save deletes the removed file and keeps the upload", async () => {
    mocks.files.set("old", new Blob(["abc"]));
    const user = await renderBoard([makeCard("Fix", { attachments: [attachment("old")] })]);
    await user.click(tile("Fix"));
    const dialog = await screen.findByRole("dialog", { name: "Edit Task" });
    await upload(user, "new.log");
    await user.click(within(dialog).getByRole("button", { name: "Remove attachment old.txt" }));
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    const [saved] = stored();
    expect(saved.attachments).toEqual([{ id: expect.any(String), name: "new.log", mimeType: "application/octet-stream", size: 3, thumbnailDataUrl: null }]);
    await waitFor(() => expect([...mocks.files.keys()]).toEqual([saved.attachments[0].id]));
  });
});

describe("the board summary", () => {
  test("a cloud provider without a key shows the key message and sends nothing", async () => {
    mocks.settings = { ...DEFAULT_SETTINGS, activeProvider: "anthropic" };
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const user = await renderBoard([makeCard("a")]);
    await user.click(screen.getByRole("button", { name: /Summarize/ }));
    const dialog = await screen.findByRole("dialog", { name: "Board Summary" });
    expect(dialog.textContent).toContain("Add your Anthropic (Claude) API key in Settings before summarizing with AI.");
    await user.click(within(dialog).getByRole("button", { name: "Go to Settings" }));
    expect(mocks.push).toHaveBeenCalledWith("/settings?tab=ai-models");
    expect(fetchSpy).not.toHaveBeenCalled();
    fetchSpy.mockRestore();
  });

  test("is disabled with no live card", async () => {
    await renderBoard([makeCard("a", { deletedAt: new Date().toISOString() })]);
    expect((screen.getByRole("button", { name: /Summarize/ }) as HTMLButtonElement).disabled).toBe(true);
  });

  test("a failure offers Try Again; the answer shows as plain text", async () => {
    ollama.reply({ status: 404, json: { error: 'model "llama3.1" not found' } });
    ollama.answer({ summary: "<b>All</b> good", highlights: ["One bug left"] });
    const user = await renderBoard([makeCard("a"), makeCard("b", { column: "done" })]);
    await user.click(screen.getByRole("button", { name: /Summarize/ }));
    const dialog = await screen.findByRole("dialog", { name: "Board Summary" });
    await within(dialog).findByText(/Ollama model "llama3.1" isn't installed/);
    await user.click(within(dialog).getByRole("button", { name: "Try Again" }));
    await within(dialog).findByText("<b>All</b> good");
    expect(dialog.querySelector("b")).toBeNull();
    expect(within(dialog).getByRole("listitem").textContent).toBe("One bug left");
    // The done column is summarized too.
    expect(ollama.calls()[1].json.messages.at(-1).content).toContain('"column": "done"');
  });

  test("an older answer never replaces a newer one", async () => {
    ollama.answer({ summary: "old answer", highlights: [] }, { delayMs: 400 });
    ollama.answer({ summary: "new answer", highlights: [] });
    const user = await renderBoard([makeCard("a")]);
    await user.click(screen.getByRole("button", { name: /Summarize/ }));
    await screen.findByText("Summarizing the board...");
    await waitFor(() => expect(ollama.calls()).toHaveLength(1));
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await user.click(screen.getByRole("button", { name: /Summarize/ }));
    await screen.findByText("new answer");
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(screen.queryByText("old answer")).toBeNull();
    expect(screen.getByText("new answer")).toBeTruthy();
  });
});

// jsdom has no DataTransfer.
class DataTransferStub {
  data = new Map<string, string>();
  dropEffect = "none";
  effectAllowed = "all";
  setData(type: string, value: string) {
    this.data.set(type, value);
  }
  getData(type: string) {
    return this.data.get(type) ?? "";
  }
}
