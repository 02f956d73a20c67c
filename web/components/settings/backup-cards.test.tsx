// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { jsonObjectPieces, utf8Chunks } from "@/lib/backup/json-writer";
import { BackupRestoreCard, DataManagementCard } from "./backup-cards";

const mocks = vi.hoisted(() => ({
  streamBackup: vi.fn(),
  importAllData: vi.fn(),
  deleteAllData: vi.fn(),
  downloadBlob: vi.fn(),
  toast: { success: vi.fn(), error: vi.fn() },
}));
vi.mock("@/lib/backup/backup", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/backup/backup")>()),
  streamBackup: mocks.streamBackup,
  importAllData: mocks.importAllData,
  deleteAllData: mocks.deleteAllData,
}));
vi.mock("@/lib/host/download", () => ({ downloadBlob: mocks.downloadBlob }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

const BACKUP = { version: 2, exportedAt: "2026-03-04T23:59:00.000Z", settings: {}, testSuites: [], activityLog: [] };

beforeEach(() => {
  vi.clearAllMocks();
  mocks.streamBackup.mockImplementation(async () => ({ exportedAt: BACKUP.exportedAt, chunks: utf8Chunks(jsonObjectPieces(BACKUP)) }));
});
afterEach(cleanup);

describe("Delete Everything", () => {
  const openDialog = async () => {
    const user = userEvent.setup();
    render(<DataManagementCard />);
    await user.click(screen.getByRole("button", { name: "Delete Everything" }));
    return user;
  };
  const confirmButton = () => screen.getAllByRole("button", { name: "Delete Everything" }).at(-1)!;

  test.each([
    ["delete", false],
    ["DELETE ", false],
    ["DELET", false],
    ["DELETE", true],
  ])("typing %j enables the button: %s", async (typed, enabled) => {
    const user = await openDialog();
    await user.type(screen.getByPlaceholderText("DELETE"), typed);
    expect((confirmButton() as HTMLButtonElement).disabled).toBe(!enabled);
  });

  test("deletes, reports the counts and closes; a reopened dialog starts empty", async () => {
    mocks.deleteAllData.mockResolvedValue({ suitesDeleted: 1, runsDeleted: 0, evidenceDeleted: 3, knowledgeDeleted: 1 });
    const user = await openDialog();
    await user.type(screen.getByPlaceholderText("DELETE"), "DELETE");
    await user.click(confirmButton());
    await waitFor(() =>
      expect(mocks.toast.success).toHaveBeenCalledWith(
        "Deleted 1 test suite, 0 execution runs, 3 evidence files, 1 Knowledge Hub article, and cleared activity.",
      ),
    );
    await waitFor(() => expect(screen.queryByPlaceholderText("DELETE")).toBeNull());
    await user.click(screen.getByRole("button", { name: "Delete Everything" }));
    expect((screen.getByPlaceholderText("DELETE") as HTMLInputElement).value).toBe("");
  });

  test("a failure shows an error and keeps the dialog open with its text", async () => {
    mocks.deleteAllData.mockRejectedValue(new Error("database is locked"));
    const user = await openDialog();
    await user.type(screen.getByPlaceholderText("DELETE"), "DELETE");
    await user.click(confirmButton());
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't delete everything.", { description: "database is locked" }));
    expect((screen.getByPlaceholderText("DELETE") as HTMLInputElement).value).toBe("DELETE");
  });
});

describe("Download and Restore", () => {
  test.each([
    { what: "saved", saved: true, success: ["Backup downloaded. API keys are not included, so re-enter them after a restore."] },
    { what: "cancelled in the save dialog", saved: false, success: undefined },
  ])("a download that is $what", async ({ saved, success }) => {
    mocks.downloadBlob.mockResolvedValue(saved);
    const user = userEvent.setup();
    render(<BackupRestoreCard />);
    await user.click(screen.getByRole("button", { name: "Download" }));
    await waitFor(() => expect(mocks.downloadBlob).toHaveBeenCalled());
    const [blob, name] = mocks.downloadBlob.mock.calls[0];
    expect(name).toBe("tevarion-backup-2026-03-04.json");
    expect((blob as Blob).type).toBe("application/json");
    expect(await (blob as Blob).text()).toBe(JSON.stringify(BACKUP, null, 2));
    await waitFor(() => expect(screen.getByRole("button", { name: "Download" })).toBeTruthy());
    if (success) expect(mocks.toast.success).toHaveBeenCalledWith(...success);
    else expect(mocks.toast.success).not.toHaveBeenCalled();
  });

  test("a failed export shows an error", async () => {
    mocks.streamBackup.mockRejectedValue(new Error("disk I/O error"));
    const user = userEvent.setup();
    render(<BackupRestoreCard />);
    await user.click(screen.getByRole("button", { name: "Download" }));
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't create the backup.", { description: "disk I/O error" }));
  });

  test.each([
    { what: "not JSON", text: "hello", error: ["Couldn't read that backup file."] },
    { what: "not a backup", text: JSON.stringify({ version: 3, settings: {}, testSuites: [], activityLog: [] }), error: ["That file doesn't look like a valid backup."] },
  ])("a chosen file that is $what is refused", async ({ text, error }) => {
    const user = userEvent.setup();
    render(<BackupRestoreCard />);
    await user.upload(screen.getByLabelText("Backup file"), new File([text], "x.json", { type: "application/json" }));
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith(...error));
    expect(mocks.importAllData).not.toHaveBeenCalled();
  });

  test("a backup file is restored and the counts reported; the same file can be chosen again", async () => {
    mocks.importAllData.mockResolvedValue({
      suitesImported: 2,
      activityImported: 1,
      runsImported: 1,
      evidenceImported: 0,
      knowledgeImported: 4,
      skipped: 0,
    });
    const user = userEvent.setup();
    render(<BackupRestoreCard />);
    const input = screen.getByLabelText("Backup file") as HTMLInputElement;
    await user.upload(input, new File([JSON.stringify(BACKUP)], "b.json", { type: "application/json" }));
    await waitFor(() =>
      expect(mocks.toast.success).toHaveBeenCalledWith(
        "Restored 2 test suites, 1 execution run, 0 evidence files, 4 Knowledge Hub articles, and 1 activity entry.",
      ),
    );
    expect(mocks.importAllData.mock.calls[0][0]).toEqual(BACKUP);
    expect(input.value).toBe("");
  });
});
