// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { TooltipProvider } from "@/components/ui/tooltip";
import { attachDiskFolder, type DiskFolder } from "@/lib/evidence/testing";
import type { StorageProvider } from "@/lib/storage";
import { makeEvidenceCase, makeEvidenceItem } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

let host: SqliteHost;
let disk: DiskFolder;
beforeEach(async () => {
  vi.resetModules();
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

const live = makeEvidenceCase({ id: "live", name: "Login bug" });
const binned = makeEvidenceCase({ id: "binned", name: "Old", deletedAt: "2026-01-02T00:00:00.000Z" });
const items = [
  makeEvidenceItem({ id: "i1", caseId: "live", name: "login.png", kind: "image", size: 2048, createdAt: "2026-01-01T10:00:03.000Z" }),
  makeEvidenceItem({ id: "i2", caseId: "live", name: "steps.txt", kind: "document", size: 12, createdAt: "2026-01-01T10:00:02.000Z" }),
  makeEvidenceItem({ id: "i3", caseId: "binned", name: "old.png", createdAt: "2026-01-01T10:00:01.000Z" }),
];

// An owner page: holds ids, opens the dialog, keeps what it hands back.
async function renderOwner({ attached = [] as string[], showUpload = true } = {}) {
  await mocks.provider.saveEvidenceCase(live);
  await mocks.provider.saveEvidenceCase(binned);
  for (const item of items) await mocks.provider.saveEvidenceItem(item);
  const { EvidenceAttachDialog } = await import("./evidence-attach-dialog");
  const confirmed: string[][] = [];
  function Owner() {
    const [open, setOpen] = useState(false);
    const [ids, setIds] = useState(attached);
    return (
      <>
        <button onClick={() => setOpen(true)}>Open</button>
        <EvidenceAttachDialog
          open={open}
          onOpenChange={setOpen}
          attachedIds={ids}
          showUpload={showUpload}
          onConfirm={(next) => {
            confirmed.push(next);
            setIds(next);
          }}
        />
      </>
    );
  }
  render(
    <TooltipProvider>
      <Owner />
    </TooltipProvider>,
  );
  const user = userEvent.setup();
  await user.click(screen.getByRole("button", { name: "Open" }));
  const dialog = await screen.findByRole("dialog");
  await settle();
  return { user, dialog, confirmed };
}

function chooseFiles(dialog: HTMLElement, files: File[]) {
  const input = dialog.ownerDocument.querySelector<HTMLInputElement>('input[aria-label="Choose files to upload"]')!;
  Object.defineProperty(input, "files", { value: files, configurable: true });
  fireEvent.change(input);
}

const confirmButton = (dialog: HTMLElement) => within(dialog).getByRole("button", { name: /^(Attach|Uploading)/ });
const vaultNames = (dialog: HTMLElement) =>
  within(within(dialog).getByRole("list", { name: "Vault evidence" }))
    .getAllByRole("button")
    .map((button) => button.querySelector("span span")?.textContent);

describe("the attach dialog", () => {
  test("counts the selection and the files to upload", async () => {
    const { user, dialog } = await renderOwner({ attached: ["i2", "gone"] });
    expect(within(dialog).getByRole("tab", { name: "Upload File", selected: true })).toBeTruthy();
    expect(confirmButton(dialog).textContent).toBe("Attach (2)");
    chooseFiles(dialog, [new File(["x"], "new.txt", { type: "text/plain" })]);
    await user.click(within(dialog).getByRole("tab", { name: "From Vault" }));
    // The item of the case in the bin is not offered.
    expect(vaultNames(dialog)).toEqual(["login.png", "steps.txt"]);
    expect(within(dialog).getByText("image · 2.0 KB")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: /login\.png/ }));
    expect(confirmButton(dialog).textContent).toBe("Attach (4)");

    await user.click(within(dialog).getByRole("button", { name: /login\.png/ }));
    await user.click(within(dialog).getByRole("button", { name: /steps\.txt/ }));
    await user.click(within(dialog).getByRole("tab", { name: "Upload File" }));
    await user.click(within(dialog).getByRole("button", { name: "Remove new.txt" }));
    // "gone" is still selected though no longer in the vault.
    expect(confirmButton(dialog).textContent).toBe("Attach (1)");
  });

  test("with nothing selected and no file listed it cannot confirm", async () => {
    const { user, dialog } = await renderOwner({ attached: ["i1"], showUpload: false });
    await user.click(within(dialog).getByRole("button", { name: /login\.png/ }));
    expect(confirmButton(dialog).textContent).toBe("Attach");
    expect(confirmButton(dialog).hasAttribute("disabled")).toBe(true);
  });

  test("confirming without uploads hands back the selection; every opening starts afresh", async () => {
    const { user, dialog, confirmed } = await renderOwner({ attached: ["i2"], showUpload: false });
    expect(within(dialog).queryByRole("tab", { name: "Upload File" })).toBeNull();
    await user.type(within(dialog).getByRole("textbox", { name: "Search evidence" }), "ZZZ");
    expect(within(dialog).getByText("No evidence found.")).toBeTruthy();
    await user.clear(within(dialog).getByRole("textbox", { name: "Search evidence" }));
    await user.type(within(dialog).getByRole("textbox", { name: "Search evidence" }), "LOGIN");
    await user.click(within(dialog).getByRole("button", { name: /login\.png/ }));
    await user.click(confirmButton(dialog));
    expect(confirmed).toEqual([["i2", "i1"]]);
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Open" }));
    const again = await screen.findByRole("dialog");
    expect((within(again).getByRole("textbox", { name: "Search evidence" }) as HTMLInputElement).value).toBe("");
    expect(confirmButton(again).textContent).toBe("Attach (2)");
    expect(within(again).getByRole("button", { name: /login\.png/ }).getAttribute("aria-pressed")).toBe("true");
  });

  test("uploads go into a new live uploads case, and their ids follow the selection in upload order", async () => {
    const { user, dialog, confirmed } = await renderOwner({ attached: ["i1"] });
    chooseFiles(dialog, [new File(["a"], "a.txt", { type: "text/plain" }), new File(["b"], "b.log")]);
    expect(within(dialog).getByText("a.txt")).toBeTruthy();
    await user.click(confirmButton(dialog));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    const cases = await mocks.provider.listEvidenceCases();
    const uploads = cases.find((c) => c.name === "Test Executor Uploads")!;
    expect(uploads).toMatchObject({ deletedAt: null, notes: "", pinned: false });
    const stored = await mocks.provider.listEvidenceItems();
    const byId = (id: string) => stored.find((item) => item.id === id)!;
    expect(confirmed).toHaveLength(1);
    const [ids] = confirmed;
    expect(ids[0]).toBe("i1");
    expect(ids.slice(1).map((id) => [byId(id).name, byId(id).caseId, byId(id).kind])).toEqual([
      ["a.txt", uploads.id, "document"],
      ["b.log", uploads.id, "document"],
    ]);
  });

  test("a failed upload is told and leaves the dialog usable, with the files stored so far selected", async () => {
    const { user, dialog, confirmed } = await renderOwner();
    let writes = 0;
    disk.beforeWrite = () => {
      if (++writes === 2) throw new Error("Couldn't write file: No space left on device");
    };
    chooseFiles(dialog, [new File(["a"], "a.txt"), new File(["b"], "b.txt")]);
    await user.click(confirmButton(dialog));
    await settle();
    expect(mocks.toast.error).toHaveBeenCalledWith('Couldn\'t upload "b.txt": Couldn\'t write file: No space left on device');
    expect(screen.getByRole("dialog")).toBe(dialog);
    expect(within(dialog).queryByText("a.txt")).toBeNull();
    expect(within(dialog).getByText("b.txt")).toBeTruthy();
    expect(confirmButton(dialog).textContent).toBe("Attach (2)");
    expect(confirmButton(dialog).hasAttribute("disabled")).toBe(false);

    await user.click(confirmButton(dialog));
    await settle();
    const stored = await mocks.provider.listEvidenceItems();
    expect(confirmed).toHaveLength(1);
    expect(confirmed[0].map((id) => stored.find((item) => item.id === id)!.name)).toEqual(["a.txt", "b.txt"]);
  });
});
