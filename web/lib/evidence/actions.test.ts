// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { createHash, randomBytes } from "node:crypto";
import { existsSync, readdirSync, readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import JSZip from "jszip";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { CHUNK_BYTES } from "@/lib/host/desktop-file-store";
import { makeEvidenceCase, makeEvidenceItem } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { attachDiskFolder, type DiskFolder } from "./testing";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

let host: SqliteHost;
let disk: DiskFolder;
let actions: typeof import("./actions");
let store: typeof import("@/lib/stores/evidence-store");

beforeEach(async () => {
  vi.resetModules();
  // jsdom's own Blob cannot give its bytes back; the notes cleaning needs
  // jsdom's DOM (happy-dom's parser defeats the sanitiser).
  vi.stubGlobal("Blob", NodeBlob);
  vi.stubGlobal("File", NodeFile);
  host = await startSqliteHost();
  disk = attachDiskFolder(host.bridge);
  mocks.provider = host.provider();
});
afterEach(() => {
  vi.unstubAllGlobals();
  host.remove();
  disk.remove();
  vi.clearAllMocks();
});

// Stores the records, then loads the page's modules against them.
async function start({ cases = [] as EvidenceCase[], items = [] as EvidenceItem[], files = {} as Record<string, string> } = {}) {
  for (const evidenceCase of cases) await mocks.provider.saveEvidenceCase(evidenceCase);
  for (const item of items) await mocks.provider.saveEvidenceItem(item);
  mkdirSync(disk.evidenceDir, { recursive: true });
  for (const [id, text] of Object.entries(files)) writeFileSync(join(disk.evidenceDir, id), text);
  actions = await import("./actions");
  store = await import("@/lib/stores/evidence-store");
  await store.evidenceStore.ensureLoaded();
}

// Lets the background writes land.
async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

async function storedCase(id: string) {
  await settle();
  return (await mocks.provider.listEvidenceCases()).find((c) => c.id === id);
}

const storedItems = async () => {
  await settle();
  return mocks.provider.listEvidenceItems();
};

const activity = async () => (await mocks.provider.listActivity()).entries.map((entry) => entry.message).reverse();
const onDisk = () => (existsSync(disk.evidenceDir) ? readdirSync(disk.evidenceDir).sort() : []);
const text = (name: string, content: string, type = "text/plain") => new File([content], name, { type });
const OLD = "2026-01-01T10:00:00.000Z";

describe("adding files", () => {
  test("each file's bytes land on disk under its item's id, its record follows, then the case, the toast and the entry", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1", name: "Login bug", updatedAt: OLD })] });
    const added = await actions.addFilesToCase("c1", [text("steps.txt", "1. open"), new File([new Uint8Array([0, 1, 2])], "trace.har")]);

    expect(onDisk()).toEqual(added.map((item) => item.id).sort());
    expect(readFileSync(join(disk.evidenceDir, added[0].id), "utf8")).toBe("1. open");
    const items = await storedItems();
    expect(items.map(({ id: _, createdAt: __, ...rest }) => rest).sort((a, b) => a.name.localeCompare(b.name))).toEqual([
      { caseId: "c1", name: "steps.txt", kind: "document", mimeType: "text/plain", size: 7, width: null, height: null, thumbnailDataUrl: null, links: [] },
      { caseId: "c1", name: "trace.har", kind: "other", mimeType: "application/octet-stream", size: 3, width: null, height: null, thumbnailDataUrl: null, links: [] },
    ]);
    expect((await storedCase("c1"))!.updatedAt > OLD).toBe(true);
    expect(mocks.toast.success).toHaveBeenCalledWith("Added 2 files.");
    expect(await activity()).toEqual(['Added 2 files to Evidence case "Login bug"']);
  });

  // The screen redraws after each task; it should never show a file without
  // its case's new time, a redraw of its own.
  test("the added file's record and its case's new time change the store in the same task", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1", updatedAt: OLD })] });
    const shown: [files: number, touched: boolean][] = [];
    store.evidenceStore.subscribe(() =>
      queueMicrotask(() => {
        const cache = store.evidenceStore.get()!;
        shown.push([cache.evidenceItems.length, cache.evidenceCases.find((c) => c.id === "c1")!.updatedAt > OLD]);
      }),
    );
    await actions.addFilesToCase("c1", [text("a.txt", "a")]);
    await settle();
    expect(shown.filter(([files]) => files > 0).every(([, touched]) => touched)).toBe(true);
    expect(shown.at(-1)).toEqual([1, true]);
  });

  test("notes saved while the files were being written are kept", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1", notes: "<p>old</p>" })] });
    let release!: () => void;
    disk.beforeWrite = () => new Promise<void>((resolve) => (release = resolve));
    const adding = actions.addFilesToCase("c1", [text("a.txt", "a")]);
    await vi.waitFor(() => expect(release).toBeTypeOf("function"));
    void actions.saveCaseNotes("c1", "<p>typed meanwhile</p>");
    release();
    await adding;
    expect((await storedCase("c1"))!.notes).toBe("<p>typed meanwhile</p>");
  });

  test("a file that cannot be written stops the rest; those before stay, and the failure is told instead of the success", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })] });
    let writes = 0;
    disk.beforeWrite = (path) => {
      if (++writes === 2) throw new Error(`Couldn't write file ${path}: No space left on device`);
    };
    const added = await actions.addFilesToCase("c1", [text("a.txt", "a"), text("b.txt", "b"), text("c.txt", "c")]);
    expect(added.map((item) => item.name)).toEqual(["a.txt"]);
    expect((await storedItems()).map((item) => item.name)).toEqual(["a.txt"]);
    expect(onDisk()).toEqual([added[0].id]);
    expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't add \"b.txt\": No space left on device");
    expect(mocks.toast.success).not.toHaveBeenCalled();
    expect(await activity()).toEqual([]);
  });
});

describe("adding a file bigger than one slice", () => {
  // Three slices and a bit, of bytes that differ from slice to slice.
  const SIZE = 3 * CHUNK_BYTES + 12_345;
  const bigFile = () => new File([randomBytes(SIZE)], "recording.bin");
  const sha256 = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

  test("its slices land as one file with the same bytes as the whole", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })] });
    const file = bigFile();
    let writes = 0;
    disk.beforeWrite = () => void writes++;
    const [item] = await actions.addFilesToCase("c1", [file]);
    expect(writes).toBeGreaterThan(3);
    expect(onDisk()).toEqual([item.id]);
    expect(sha256(readFileSync(join(disk.evidenceDir, item.id)))).toBe(sha256(new Uint8Array(await file.arrayBuffer())));
    expect((await storedItems()).map((stored) => [stored.id, stored.size])).toEqual([[item.id, SIZE]]);
  });

  test("a write that fails midway leaves no part of the file and no record", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })] });
    let writes = 0;
    disk.beforeWrite = (path) => {
      if (++writes === 3) throw new Error(`Couldn't write file ${path}: No space left on device`);
    };
    await expect(actions.addFilesToCase("c1", [bigFile()])).resolves.toEqual([]);
    expect(onDisk()).toEqual([]);
    expect(await storedItems()).toEqual([]);
    expect(mocks.toast.error).toHaveBeenCalledWith('Couldn\'t add "recording.bin": No space left on device');
    expect(mocks.toast.success).not.toHaveBeenCalled();
  });
});

describe("deleting", () => {
  const binned = makeEvidenceCase({ id: "c1", name: "Old bug", deletedAt: OLD });
  const threeItems = [
    makeEvidenceItem({ id: "i1", caseId: "c1", name: "a.png" }),
    // Already gone from disk: counts as removed.
    makeEvidenceItem({ id: "i2", caseId: "c1", name: "b.png" }),
    // From a tampered backup: no file can be stored under such an id.
    makeEvidenceItem({ id: "../../escape", caseId: "c1", name: "c.png" }),
    makeEvidenceItem({ id: "other", caseId: "c2", name: "keep.png" }),
  ];

  test("delete forever removes every file's bytes and record, then the case, even when bytes are already missing", async () => {
    await start({ cases: [binned], items: threeItems, files: { i1: "a", other: "keep" } });
    expect(await actions.deleteCaseForever("c1")).toBe(true);
    expect(onDisk()).toEqual(["other"]);
    expect((await storedItems()).map((item) => item.id)).toEqual(["other"]);
    expect(await storedCase("c1")).toBeUndefined();
    expect(mocks.toast.success).toHaveBeenCalledWith('Permanently deleted "Old bug".');
    expect(await activity()).toEqual(['Permanently deleted Evidence case "Old bug"']);
    // Nothing outside the user's folder was touched.
    expect(host.bridge.calls.filter((call) => String(call.args.path ?? "").includes(".."))).toEqual([]);
  });

  test("bytes that cannot be removed stop the deletion: what went stays gone and the case stays in the bin", async () => {
    await start({ cases: [binned], items: threeItems.slice(0, 2), files: { i1: "a", i2: "b" } });
    disk.beforeRemove = (path) => {
      if (path.endsWith("i2")) throw new Error(`Couldn't remove ${path}: Permission denied`);
    };
    // The store lists the newest item first; both were made at the same time.
    const order = store.evidenceStore.get()!.evidenceItems.map((item) => item.id);
    expect(await actions.deleteCaseForever("c1")).toBe(false);
    const left = order.slice(order.indexOf("i2"));
    expect((await storedItems()).map((item) => item.id).sort()).toEqual(left.sort());
    expect((await storedCase("c1"))!.deletedAt).toBe(OLD);
    expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't delete \"b.png\": Permission denied");
    expect(await activity()).toEqual([]);
  });

  test("a write the database refuses is told as a failure, never as done", async () => {
    await start({ cases: [makeEvidenceCase({ id: "a", name: "A", notes: "<p>old</p>" })] });
    host.db.run("CREATE TRIGGER refuse BEFORE INSERT ON evidence_cases BEGIN SELECT RAISE(ABORT, 'refused'); END");
    expect(await actions.saveCaseNotes("a", "<p>new</p>")).toBe(false);
    await actions.recycleCase("a");
    await settle();
    expect(mocks.toast.success).not.toHaveBeenCalled();
    expect(mocks.toast.error).toHaveBeenCalledWith(expect.stringContaining("refused"), expect.anything());
    expect(await activity()).toEqual([]);
    expect((await storedCase("a"))!.notes).toBe("<p>old</p>");
    host.db.run("DROP TRIGGER refuse");
    expect(await actions.saveCaseNotes("a", "<p>new</p>")).toBe(true);
    expect((await storedCase("a"))!.notes).toBe("<p>new</p>");
  });

  test("a file whose bytes are missing can still be deleted", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })], items: [makeEvidenceItem({ id: "i1", caseId: "c1", name: "gone.png" })] });
    expect(await actions.deleteItem("i1")).toBe(true);
    expect(await storedItems()).toEqual([]);
    expect(mocks.toast.success).toHaveBeenCalledWith('Deleted "gone.png"');
    expect(await activity()).toEqual(['Deleted Evidence file "gone.png"']);
  });

  test("moving cases to the bin and back", async () => {
    await start({
      cases: [makeEvidenceCase({ id: "a", name: "A" }), makeEvidenceCase({ id: "b", name: "B" }), makeEvidenceCase({ id: "c", name: "C" })],
    });
    void actions.recycleCase("a");
    void actions.recycleCases(["b", "c"]);
    void actions.restoreCase("c");
    await settle();
    const stored = await mocks.provider.listEvidenceCases();
    expect(stored.filter((c) => c.deletedAt !== null).map((c) => c.id).sort()).toEqual(["a", "b"]);
    // Each toast follows its own write.
    expect(mocks.toast.success.mock.calls.map(([message]) => message).sort()).toEqual([
      'Moved "A" to Recycle Bin.',
      "Moved 2 cases to Recycle Bin.",
      'Restored "C".',
    ].sort());
    // Entries of one millisecond have no order among them.
    expect((await activity()).sort()).toEqual([
      'Moved Evidence case "A" to Recycle Bin',
      "Moved 2 Evidence cases to Recycle Bin",
      'Restored Evidence case "C"',
    ].sort());
  });
});

describe("file actions", () => {
  test("a duplicate has its own bytes: deleting it leaves the first file readable", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })], items: [makeEvidenceItem({ id: "i1", caseId: "c1", name: "shot.png", size: 5 })], files: { i1: "bytes" } });
    const copy = (await actions.duplicateItem("i1"))!;
    expect(copy).toMatchObject({ name: "shot.png (copy)", caseId: "c1", size: 5 });
    expect(readFileSync(join(disk.evidenceDir, copy.id), "utf8")).toBe("bytes");
    expect(mocks.toast.success).toHaveBeenCalledWith('Duplicated "shot.png"');
    await actions.deleteItem(copy.id);
    expect(onDisk()).toEqual(["i1"]);
    expect(await (await actions.readItemBlob(store.evidenceStore.get()!.evidenceItems[0])).text()).toBe("bytes");
  });

  test("a duplicate of missing bytes is refused with the reason", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1" })], items: [makeEvidenceItem({ id: "i1", caseId: "c1", name: "shot.png" })] });
    expect(await actions.duplicateItem("i1")).toBeNull();
    expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't duplicate \"shot.png\": No such file or directory");
    expect((await storedItems()).length).toBe(1);
  });

  test("moving a file changes its case and leaves both cases' times alone", async () => {
    await start({
      cases: [makeEvidenceCase({ id: "c1", updatedAt: OLD }), makeEvidenceCase({ id: "c2", name: "Other", updatedAt: OLD })],
      items: [makeEvidenceItem({ id: "i1", caseId: "c1", name: "shot.png" })],
    });
    actions.moveItem("i1", "c2");
    expect((await storedItems())[0].caseId).toBe("c2");
    expect((await mocks.provider.listEvidenceCases()).map((c) => c.updatedAt)).toEqual([OLD, OLD]);
    expect(mocks.toast.success).toHaveBeenCalledWith('Moved "shot.png" to "Other"');
  });

  test("the ZIP export holds every file under a unique name and is saved where the dialog chose", async () => {
    await start({
      cases: [makeEvidenceCase({ id: "c1", name: 'Bug: "login/2fa"' })],
      items: [
        makeEvidenceItem({ id: "i1", caseId: "c1", name: "shot.png", createdAt: "2026-01-01T10:00:02.000Z" }),
        makeEvidenceItem({ id: "i2", caseId: "c1", name: "shot.png", createdAt: "2026-01-01T10:00:01.000Z" }),
        makeEvidenceItem({ id: "i3", caseId: "c1", name: "../notes.txt", createdAt: "2026-01-01T10:00:00.000Z" }),
      ],
      files: { i1: "first", i2: "second", i3: "notes" },
    });
    await actions.exportCaseZip("c1");
    const dialog = host.bridge.calls.find((call) => call.cmd === "plugin:dialog|save")!;
    expect((dialog.args.options as { defaultPath: string }).defaultPath).toBe("Bug_ _login_2fa_.zip");
    const zip = await JSZip.loadAsync(readFileSync(disk.savePath));
    expect(Object.keys(zip.files)).toEqual(["shot.png", "shot (2).png", "._notes.txt"]);
    expect(await zip.file("shot.png")!.async("string")).toBe("first");
    expect(await zip.file("shot (2).png")!.async("string")).toBe("second");
    expect(mocks.toast.error).not.toHaveBeenCalled();
  });

  test("an export with a file's bytes missing saves nothing and says which file", async () => {
    await start({
      cases: [makeEvidenceCase({ id: "c1", name: "Bug" })],
      items: [makeEvidenceItem({ id: "i1", caseId: "c1", name: "gone.png" })],
    });
    await actions.exportCaseZip("c1");
    expect(existsSync(disk.savePath)).toBe(false);
    expect(mocks.toast.error).toHaveBeenCalledWith(expect.stringMatching(/^Couldn't export "Bug": Couldn't read "gone.png": .*No such file or directory$/));
  });
});

describe("notes", () => {
  test("are cleaned when saved and merged into the case as it stands", async () => {
    await start({ cases: [makeEvidenceCase({ id: "c1", name: "Before" })] });
    void actions.renameCase("c1", "  After  ");
    await actions.saveCaseNotes("c1", '<p onclick="x()">Steps<script>alert(1)</script></p>');
    expect(await storedCase("c1")).toMatchObject({ name: "After", notes: "<p>Steps</p>" });
  });
});

describe("uploads of the attach dialog", () => {
  test.each([
    ["no uploads case yet", [] as EvidenceCase[], true],
    ["the uploads case is in the bin", [makeEvidenceCase({ id: "old", name: "Test Executor Uploads", deletedAt: OLD })], true],
    ["a live uploads case", [makeEvidenceCase({ id: "live", name: "Test Executor Uploads" })], false],
  ])("%s", async (_, cases, creates) => {
    await start({ cases });
    const ids = await actions.uploadToVault([text("a.txt", "a"), text("b.txt", "b")]);
    const live = (await mocks.provider.listEvidenceCases()).filter((c) => c.name === "Test Executor Uploads" && c.deletedAt === null);
    expect(live).toHaveLength(1);
    expect(live[0].id === "live").toBe(!creates);
    expect(live[0]).toMatchObject({ notes: "", pinned: false, deletedAt: null });
    const items = await storedItems();
    expect(ids).toHaveLength(2);
    expect(ids.map((id) => items.find((item) => item.id === id)!.name)).toEqual(["a.txt", "b.txt"]);
    expect(items.every((item) => item.caseId === live[0].id)).toBe(true);
  });

  test("a failed upload rejects naming the file after telling of each one stored before it", async () => {
    await start();
    disk.beforeWrite = (path) => {
      if (readdirSync(disk.evidenceDir).length === 1) throw new Error(`Couldn't write file ${path}: Read-only file system`);
    };
    const stored: string[] = [];
    await expect(actions.uploadToVault([text("a.txt", "a"), text("b.txt", "b")], (file) => stored.push(file.name))).rejects.toThrow(
      new Error('Couldn\'t upload "b.txt": Read-only file system'),
    );
    expect(stored).toEqual(["a.txt"]);
  });
});
