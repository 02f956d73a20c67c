import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { KANBAN_DELETED_RETENTION_MS, KANBAN_STORAGE_KEY, type KanbanCard } from "./cards";
import { changeKanbanCard, kanbanStore } from "./kanban-store";
import { makeCard } from "./test-fixtures";

const mocks = vi.hoisted(() => ({ error: vi.fn(), removed: [] as string[] }));
vi.mock("@/lib/toast", () => ({ toast: { error: mocks.error } }));
vi.mock("@/lib/host/evidence-file-store", () => ({
  getEvidenceFileStore: () => ({ remove: async (id: string) => void mocks.removed.push(id) }),
}));

const stored = new Map<string, string>();
let refuse: Error | null = null;
beforeEach(() => {
  stored.clear();
  refuse = null;
  mocks.removed.length = 0;
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => {
      if (refuse) throw refuse;
      stored.set(key, value);
    },
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const store = (cards: KanbanCard[]) => stored.set(KANBAN_STORAGE_KEY, JSON.stringify(cards));
const ids = (cards: readonly KanbanCard[] | null) => cards?.map((card) => card.id) ?? null;
const watch = () => kanbanStore.subscribe(() => {});

describe("the kanban store", () => {
  test("reads the board afresh each time someone starts watching, purging cards binned past the retention", async () => {
    const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
    const file = { id: "old-file", name: "a.txt", mimeType: "text/plain", size: 1, thumbnailDataUrl: null };
    store([makeCard("old", { deletedAt: ago(KANBAN_DELETED_RETENTION_MS + 60_000), attachments: [file] }), makeCard("kept")]);
    expect(kanbanStore.get()).toBeNull();

    const stop = watch();
    expect(ids(kanbanStore.get())).toEqual(["kept"]);
    expect(ids(JSON.parse(stored.get(KANBAN_STORAGE_KEY)!))).toEqual(["kept"]);
    await vi.waitFor(() => expect(mocks.removed).toEqual(["old-file"]));

    // Another window changes the board while no one here watches.
    stop();
    expect(kanbanStore.get()).toBeNull();
    store([makeCard("kept"), makeCard("elsewhere")]);
    const again = watch();
    expect(ids(kanbanStore.get())).toEqual(["kept", "elsewhere"]);
    again();
  });

  test("a refused write is reported once and the board shows what is stored", () => {
    store([makeCard("a", { title: "Before" })]);
    const stop = watch();
    refuse = new DOMException("The quota has been exceeded.", "QuotaExceededError");
    const heard: (string | undefined)[] = [];
    const listen = kanbanStore.subscribe(() => heard.push(kanbanStore.get()?.[0].title));

    expect(changeKanbanCard("a", (card) => ({ ...card, title: "After" }))).toBe(false);
    expect(mocks.error).toHaveBeenCalledTimes(1);
    expect(mocks.error.mock.calls[0][0]).toBe("Couldn't save your change: The quota has been exceeded.");
    // Shown at once, then taken back to what storage holds.
    expect(heard).toEqual(["After", "Before"]);
    expect(kanbanStore.get()?.[0].title).toBe("Before");

    refuse = null;
    expect(changeKanbanCard("a", (card) => ({ ...card, title: "Saved" }))).toBe(true);
    expect(JSON.parse(stored.get(KANBAN_STORAGE_KEY)!)[0].title).toBe("Saved");
    listen();
    stop();
  });

  test("a change made while no one watches applies to the board as stored", () => {
    store([makeCard("a"), makeCard("b")]);
    expect(changeKanbanCard("b", (card) => ({ ...card, pinned: true }))).toBe(true);
    expect(JSON.parse(stored.get(KANBAN_STORAGE_KEY)!).map((card: KanbanCard) => [card.id, card.pinned])).toEqual([
      ["a", false],
      ["b", true],
    ]);
  });
});
