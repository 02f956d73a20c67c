// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { TooltipProvider } from "@/components/ui/tooltip";
import { attachDiskFolder, type DiskFolder } from "@/lib/evidence/testing";
import type { StorageProvider } from "@/lib/storage";
import { makeEvidenceCase, makeEvidenceItem } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  query: "",
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useSearchParams: () => new URLSearchParams(mocks.query) }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

let host: SqliteHost;
let disk: DiskFolder;
beforeEach(async () => {
  vi.resetModules();
  // jsdom's Blob cannot give its bytes back; jsdom is here for the notes
  // sanitiser, which happy-dom's parser defeats.
  vi.stubGlobal("Blob", NodeBlob);
  vi.stubGlobal("File", NodeFile);
  host = await startSqliteHost();
  disk = attachDiskFolder(host.bridge);
  mocks.provider = host.provider();
  mocks.query = "";
});
afterEach(() => {
  vi.unstubAllGlobals();
  host.remove();
  disk.remove();
  vi.clearAllMocks();
});

async function renderWith({ cases = [] as EvidenceCase[], items = [] as EvidenceItem[], files = {} as Record<string, string> } = {}) {
  for (const evidenceCase of cases) await mocks.provider.saveEvidenceCase(evidenceCase);
  for (const item of items) await mocks.provider.saveEvidenceItem(item);
  mkdirSync(disk.evidenceDir, { recursive: true });
  for (const [id, text] of Object.entries(files)) writeFileSync(join(disk.evidenceDir, id), text);
  const { EvidenceWorkspace } = await import("./evidence-workspace");
  render(
    <TooltipProvider>
      <EvidenceWorkspace />
    </TooltipProvider>,
  );
  await screen.findByRole("heading", { name: "Evidence Vault" });
  return userEvent.setup();
}

const row = (name: string) =>
  [...document.querySelectorAll<HTMLElement>("li[data-case-id]")].find((li) => li.querySelector("p")?.textContent === name)!;
const rowNames = () => [...document.querySelectorAll("li[data-case-id] p:first-child")].map((p) => p.textContent);
const openHeading = () => document.querySelector('[data-slot="open-case"] h2')?.textContent ?? null;
const storedCase = async (id: string) => (await mocks.provider.listEvidenceCases()).find((c) => c.id === id);
const activity = async () => (await mocks.provider.listActivity()).entries.map((entry) => entry.message).reverse();

const day = (n: number) => `2026-01-0${n}T10:00:00.000Z`;
const caseA = makeEvidenceCase({ id: "a", name: "Login bug", notes: "<p>A notes</p>", updatedAt: day(3) });
const caseB = makeEvidenceCase({ id: "b", name: "Checkout", notes: "<p>B notes</p>", updatedAt: day(2) });
const caseC = makeEvidenceCase({ id: "c", name: "Search", updatedAt: day(1) });
const binned = makeEvidenceCase({ id: "z", name: "Old", deletedAt: day(4), updatedAt: day(4) });

test("records that cannot be read show the failure with a retry, not an endless placeholder", async () => {
  const real = mocks.provider;
  let fail = true;
  mocks.provider = Object.assign(Object.create(real), {
    listEvidenceCases: () => (fail ? Promise.reject(new Error("database is locked")) : real.listEvidenceCases()),
  });
  await real.saveEvidenceCase(caseA);
  const { EvidenceWorkspace } = await import("./evidence-workspace");
  render(<EvidenceWorkspace />);
  await screen.findByText("Couldn't load your evidence.");
  expect(screen.getByText("database is locked")).toBeTruthy();
  fail = false;
  await userEvent.setup().click(screen.getByRole("button", { name: "Retry" }));
  await screen.findByText("Login bug");
});

describe("the deep link", () => {
  test.each([
    ["a live case opens", "a", "Login bug"],
    ["a case in the bin opens nothing", "z", null],
    ["an unknown case shows the empty state", "no-such-case", null],
  ])("%s", async (_, id, opened) => {
    mocks.query = `case=${id}`;
    await renderWith({ cases: [caseA, binned] });
    await settle();
    expect(openHeading()).toBe(opened);
    if (opened === null) expect(screen.getByText("Select a case, or create a new one to start attaching evidence.")).toBeTruthy();
  });
});

describe("the case list", () => {
  test("pinning moves a case into Pinned, on top; the rest stay under All Cases", async () => {
    const user = await renderWith({ cases: [caseA, caseB, caseC, binned] });
    expect(rowNames()).toEqual(["Login bug", "Checkout", "Search"]);
    expect(screen.queryByRole("button", { name: "Pinned" })).toBeNull();
    await user.click(within(row("Search")).getByRole("button", { name: "Pin to top" }));
    expect(within(screen.getByRole("list", { name: "Pinned" })).getByText("Search")).toBeTruthy();
    expect(rowNames()).toEqual(["Search", "Login bug", "Checkout"]);
    expect(within(row("Search")).getByRole("button", { name: "Unpin" })).toBeTruthy();
    // A folded group hides its rows.
    await user.click(screen.getByRole("button", { name: "All Cases" }));
    expect(rowNames()).toEqual(["Search"]);
    expect(screen.getByRole("button", { name: "Recycle Bin (1)" })).toBeTruthy();
  });

  test("deleting the selection moves the shown selected cases to the bin and closes the open one", async () => {
    const user = await renderWith({ cases: [caseA, caseB, caseC] });
    await user.click(row("Login bug"));
    expect(openHeading()).toBe("Login bug");
    fireEvent.click(row("Login bug"), { ctrlKey: true });
    fireEvent.click(row("Search"), { shiftKey: true });
    expect(screen.getByText("3 selected")).toBeTruthy();
    await user.type(screen.getByRole("textbox", { name: "Search cases" }), "in");
    expect(rowNames()).toEqual(["Login bug"]);
    expect(screen.getByText("1 selected")).toBeTruthy();
    await user.click(within(screen.getByRole("toolbar", { name: "Selected cases" })).getByRole("button", { name: /Delete/ }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete 1 case?")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await settle();
    expect((await storedCase("a"))!.deletedAt).not.toBeNull();
    expect((await storedCase("b"))!.deletedAt).toBeNull();
    expect(openHeading()).toBeNull();
    expect(mocks.toast.success).toHaveBeenCalledWith("Moved 1 case to Recycle Bin.");
    expect(await activity()).toEqual(["Moved 1 Evidence case to Recycle Bin"]);
    expect(screen.queryByText(/selected$/)).toBeNull();
  });

  test("a case deleted forever from the bin takes its files with it", async () => {
    const user = await renderWith({
      cases: [caseA, binned],
      items: [makeEvidenceItem({ id: "i1", caseId: "z" }), makeEvidenceItem({ id: "i2", caseId: "z" })],
      // i2's bytes are already gone.
      files: { i1: "x" },
    });
    await user.click(screen.getByRole("button", { name: "Recycle Bin (1)" }));
    const bin = await screen.findByRole("dialog", { name: "Recycle Bin" });
    await user.click(within(bin).getByRole("button", { name: /Delete Forever/ }));
    await settle();
    expect(await storedCase("z")).toBeUndefined();
    expect(await mocks.provider.listEvidenceItems()).toEqual([]);
    expect(readdirSync(disk.evidenceDir)).toEqual([]);
    expect(within(bin).getByText("Nothing here.")).toBeTruthy();
    expect(mocks.toast.success).toHaveBeenCalledWith('Permanently deleted "Old".');
  });
});

describe("an open case", () => {
  test("files dropped on the Files tab are added; a drop without files does nothing", async () => {
    mocks.query = "case=a";
    await renderWith({ cases: [caseA] });
    await screen.findByText("No files yet. Drag & drop, or click Add Files.");
    const zone = document.querySelector('[data-slot="evidence-drop-zone"]')!;
    fireEvent.drop(zone, { dataTransfer: { files: [], types: ["text/uri-list"] } });
    fireEvent.drop(zone, { dataTransfer: { files: [new File(["1. open"], "steps.txt", { type: "text/plain" })], types: ["Files"] } });
    await screen.findByText("steps.txt");
    await settle();
    expect(screen.getByRole("tab", { name: "Files (1)" })).toBeTruthy();
    expect(within(screen.getByRole("table", { name: "Files" })).getByText("Document (TXT)")).toBeTruthy();
    expect(mocks.toast.success.mock.calls).toEqual([["Added 1 file."]]);
    expect(await activity()).toEqual(['Added 1 file to Evidence case "Login bug"']);
  });

  test("the preview of a file whose bytes are missing says so", async () => {
    mocks.query = "case=a";
    const user = await renderWith({ cases: [caseA], items: [makeEvidenceItem({ id: "i1", caseId: "a", name: "gone.png" })] });
    await user.click(await screen.findByText("gone.png"));
    const preview = await screen.findByRole("dialog");
    await within(preview).findByText("This file's contents are missing.");
    expect(within(preview).queryByText("Loading…")).toBeNull();
    expect(within(preview).getByText("Login bug/gone.png")).toBeTruthy();
  });

  test("an image preview zooms between 0.25 and 3 and turns by 90°; another file starts afresh", async () => {
    mocks.query = "case=a";
    // jsdom has no object URLs.
    vi.stubGlobal(
      "URL",
      class extends URL {
        static createObjectURL = () => "blob:preview";
        static revokeObjectURL = () => {};
      },
    );
    const user = await renderWith({
      cases: [caseA],
      items: [
        makeEvidenceItem({ id: "i1", caseId: "a", name: "shot.png", width: 400, height: 200 }),
        makeEvidenceItem({ id: "i2", caseId: "a", name: "other.png", createdAt: day(2) }),
      ],
      files: { i1: "png", i2: "png" },
    });
    await user.click(await screen.findByText("shot.png"));
    const preview = await screen.findByRole("dialog");
    const image = await within(preview).findByRole("img", { name: "shot.png" });
    const press = async (name: string, times: number) => {
      for (let i = 0; i < times; i++) await user.click(within(preview).getByRole("button", { name }));
    };
    await press("Zoom in", 12);
    await press("Rotate", 5);
    expect(image.style.transform).toBe("scale(3) rotate(90deg)");
    await press("Zoom out", 20);
    expect(image.style.transform).toBe("scale(0.25) rotate(90deg)");
    expect(within(preview).getByText("400 x 200")).toBeTruthy();
    await user.keyboard("{Escape}");
    await user.click(screen.getByText("other.png"));
    const next = await screen.findByRole("img", { name: "other.png" });
    expect(next.style.transform).toBe("scale(1) rotate(0deg)");
  });

  test("stored notes show without scripts or handlers", async () => {
    mocks.query = "case=a";
    const hostile = makeEvidenceCase({
      ...caseA,
      notes: '<p onclick="window.__ran=1">Steps<script>window.__ran=2</script></p><img src=x onerror="window.__ran=3"><a href="javascript:window.__ran=4">link</a>',
    });
    const user = await renderWith({ cases: [hostile] });
    await user.click(await screen.findByRole("tab", { name: "Notes" }));
    const editor = screen.getByRole("textbox", { name: "Notes" });
    expect(editor.innerHTML).toBe("<p>Steps</p>link");
  });

  test("notes typed in one case are saved to it even when another case opens within 1.2 s", async () => {
    mocks.query = "case=a";
    const user = await renderWith({ cases: [caseA, caseB] });
    await user.click(await screen.findByRole("tab", { name: "Notes" }));
    const editor = screen.getByRole("textbox", { name: "Notes" });
    editor.innerHTML = "<p>A notes, typed</p>";
    fireEvent.input(editor);
    await user.click(row("Checkout"));
    expect(openHeading()).toBe("Checkout");
    await user.click(screen.getByRole("tab", { name: "Notes" }));
    expect(screen.getByRole("textbox", { name: "Notes" }).innerHTML).toBe("<p>B notes</p>");
    await act(() => new Promise((resolve) => setTimeout(resolve, 1_400)));
    await settle();
    expect((await storedCase("a"))!.notes).toBe("<p>A notes, typed</p>");
    expect((await storedCase("b"))!.notes).toBe("<p>B notes</p>");
    // The line belongs to the case that was saved.
    expect(screen.queryByText(/^Saved /)).toBeNull();
  });

  test("notes the database refuses never show as saved; they stay on screen and Retry stores them once it accepts", async () => {
    mocks.query = "case=b";
    const user = await renderWith({ cases: [caseB] });
    await user.click(await screen.findByRole("tab", { name: "Notes" }));
    host.db.run("CREATE TRIGGER refuse BEFORE INSERT ON evidence_cases BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const editor = screen.getByRole("textbox", { name: "Notes" });
    editor.innerHTML = "<p>kept</p>";
    fireEvent.input(editor);
    await waitFor(() => expect(screen.getByText("Not saved")).toBeTruthy(), { timeout: 2_000 });
    await settle();
    expect(screen.queryByText(/^Saved /)).toBeNull();
    // The store read the stored case again; the typed text is still in the editor.
    expect(screen.getByRole("textbox", { name: "Notes" }).innerHTML).toBe("<p>kept</p>");
    expect((await storedCase("b"))!.notes).toBe("<p>B notes</p>");

    host.db.run("DROP TRIGGER refuse");
    await user.click(screen.getByRole("button", { name: "Retry" }));
    await waitFor(() => expect(screen.getByText(/^Saved \d{1,2}:\d{2}/)).toBeTruthy());
    expect((await storedCase("b"))!.notes).toBe("<p>kept</p>");
  });

  test("typing saves once, 1.2 s after the last input, and says when", async () => {
    mocks.query = "case=b";
    const user = await renderWith({ cases: [caseB] });
    await user.click(await screen.findByRole("tab", { name: "Notes" }));
    const editor = screen.getByRole("textbox", { name: "Notes" });
    const saves = () => host.statements.filter((s) => s.query.startsWith("INSERT INTO evidence_cases")).length;
    const before = saves();
    for (const text of ["<p>x</p>", "<p>xy</p>"]) {
      editor.innerHTML = text;
      fireEvent.input(editor);
      await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    }
    expect(saves()).toBe(before);
    await waitFor(() => expect(screen.getByText(/^Saved \d{1,2}:\d{2}/)).toBeTruthy(), { timeout: 2_000 });
    await settle();
    expect(saves()).toBe(before + 1);
    expect((await storedCase("b"))!.notes).toBe("<p>xy</p>");
  });
});
