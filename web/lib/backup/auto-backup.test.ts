// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import {
  AUTO_BACKUP_FILE_NAME,
  chooseAutoBackupFolder,
  disableAutoBackup,
  displayFolder,
  getAutoBackupState,
  isAutoBackupDue,
  NO_FOLDER_TEXT,
  RESELECT_TEXT,
  resetAutoBackupForTests,
  runAutoBackupNow,
  setAutoBackupInterval,
  subscribeAutoBackup,
} from "./auto-backup";
import { runExclusive } from "./exclusive";
import { jsonObjectPieces, utf8Chunks } from "./json-writer";

const exported = vi.hoisted(() => ({ version: 2, exportedAt: "2026-03-01T12:00:00.000Z", settings: {}, testSuites: [], activityLog: [] }));
vi.mock("./backup", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./backup")>()),
  streamBackup: vi.fn(async () => ({ exportedAt: exported.exportedAt, chunks: utf8Chunks(jsonObjectPieces(exported)) })),
}));

const KEY = "tevarion:auto-backup-config";
const T0 = Date.parse("2026-03-01T12:00:00.000Z");
const MINUTE = 60_000;

// A new page load: the module reads the stored configuration again.
function reload(): void {
  resetAutoBackupForTests();
}

beforeEach(() => {
  localStorage.clear();
  reload();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(T0);
});
afterEach(() => {
  vi.useRealTimers();
  delete (window as { showDirectoryPicker?: unknown }).showDirectoryPicker;
});

test.each([
  { what: "nothing stored", stored: null, state: { enabled: false, intervalMinutes: 15, lastBackupAt: null } },
  { what: "not JSON", stored: "{oops", state: { enabled: false, intervalMinutes: 15, lastBackupAt: null } },
  { what: "some fields", stored: JSON.stringify({ enabled: true, intervalMinutes: 30 }), state: { enabled: true, intervalMinutes: 30, lastBackupAt: null } },
  { what: "a field of the wrong type", stored: JSON.stringify({ enabled: "yes", lastBackupAt: "2026-01-01T00:00:00.000Z" }), state: { enabled: false, intervalMinutes: 15, lastBackupAt: "2026-01-01T00:00:00.000Z" } },
  { what: "an interval not offered", stored: JSON.stringify({ intervalMinutes: 0 }), state: { enabled: false, intervalMinutes: 15, lastBackupAt: null } },
])("the stored configuration with $what", ({ stored, state }) => {
  if (stored !== null) localStorage.setItem(KEY, stored);
  expect(getAutoBackupState()).toMatchObject(state);
});

test.each([
  ["/home/qa/Backups", "~/Backups"],
  ["/home/qa", "~"],
  ["/Users/Ann Lee/Dropbox/QA", "~/Dropbox/QA"],
  ["C:\\Users\\ann\\OneDrive\\Backups", "~\\OneDrive\\Backups"],
  ["D:\\Backups", "D:\\Backups"],
  ["/home2/qa/Backups", "/home2/qa/Backups"],
  ["/mnt/home/qa", "/mnt/home/qa"],
])("the folder %s is shown as %s", (path, shown) => {
  expect(displayFolder(path)).toBe(shown);
});

describe("on the desktop", () => {
  let bridge: FakeBridge;
  let files: Map<string, string>;
  let staged: Map<string, string>;
  let picked: string | null;

  beforeEach(() => {
    files = new Map();
    staged = new Map();
    picked = "/home/qa/Backups";
    bridge = installFakeBridge({
      "plugin:dialog|open": () => picked,
      // The host's staged write: the file changes only when committed.
      "plugin:fs|write_file": (args, options) => {
        const path = options!.headers!.path;
        const { stage } = JSON.parse(options!.headers!.options!) as { stage: string };
        const text = new TextDecoder().decode(args as unknown as ArrayBuffer);
        if (stage === "start") staged.set(path, text);
        else if (stage === "append") staged.set(path, staged.get(path) + text);
        else if (stage === "commit") files.set(path, staged.get(path)!);
      },
    });
  });
  afterEach(() => bridge.remove());

  test("a chosen folder turns backups on, survives a reload, and gets the file when due", async () => {
    const heard = vi.fn();
    subscribeAutoBackup(heard);
    await chooseAutoBackupFolder();
    expect(bridge.calls[0].args).toMatchObject({ options: { directory: true, multiple: false } });
    expect(heard).toHaveBeenCalled();
    reload();
    expect(getAutoBackupState()).toEqual({ enabled: true, lastBackupAt: null, intervalMinutes: 15, location: "~/Backups", needsReselect: false });
    expect(isAutoBackupDue()).toBe(true);

    await runAutoBackupNow();
    const text = files.get(`/home/qa/Backups/${AUTO_BACKUP_FILE_NAME}`);
    expect(text).toBe(JSON.stringify(exported, null, 2));
    expect(getAutoBackupState().lastBackupAt).toBe(new Date(T0).toISOString());

    // Fourteen minutes later nothing is due; at fifteen the next check runs.
    vi.setSystemTime(T0 + 14 * MINUTE);
    expect(isAutoBackupDue()).toBe(false);
    vi.setSystemTime(T0 + 15 * MINUTE);
    expect(isAutoBackupDue()).toBe(true);
    setAutoBackupInterval(30);
    expect(isAutoBackupDue()).toBe(false);
    disableAutoBackup();
    vi.setSystemTime(T0 + 60 * MINUTE);
    expect(isAutoBackupDue()).toBe(false);
    expect(getAutoBackupState().location).toBe("~/Backups");
  });

  test("a Windows folder is joined with a backslash; a cancelled dialog changes nothing", async () => {
    picked = "C:\\Users\\ann\\Backups";
    await chooseAutoBackupFolder();
    picked = null;
    await chooseAutoBackupFolder();
    await runAutoBackupNow();
    expect([...files.keys()]).toEqual([`C:\\Users\\ann\\Backups\\${AUTO_BACKUP_FILE_NAME}`]);
  });

  test("nothing runs while a restore or wipe does", async () => {
    await chooseAutoBackupFolder();
    let finish!: () => void;
    const restore = runExclusive(() => new Promise<void>((resolve) => (finish = resolve)));
    expect(isAutoBackupDue()).toBe(false);
    await expect(runAutoBackupNow()).rejects.toThrow("A restore or delete is still running.");
    finish();
    await restore;
    expect(isAutoBackupDue()).toBe(true);
  });

  test("without a folder, or when the write fails, no backup time is recorded", async () => {
    await expect(runAutoBackupNow()).rejects.toThrow(NO_FOLDER_TEXT);
    await chooseAutoBackupFolder();
    bridge.replies.set("plugin:fs|write_file", () => {
      throw new Error("Couldn't write file /home/qa/Backups/tevarion-auto-backup.json: No space left on device");
    });
    await expect(runAutoBackupNow()).rejects.toThrow("No space left on device");
    expect(getAutoBackupState().lastBackupAt).toBeNull();
    expect(isAutoBackupDue()).toBe(true);
  });
});

describe("in a browser", () => {
  test("the folder handle lasts one page load; after a reload the folder must be chosen again", async () => {
    const written: string[] = [];
    const handle = {
      getFileHandle: vi.fn(async () => ({
        createWritable: async () => ({ write: async (data: Uint8Array) => void written.push(new TextDecoder().decode(data)), close: async () => {} }),
      })),
    };
    (window as { showDirectoryPicker?: unknown }).showDirectoryPicker = vi.fn(async () => handle);
    await chooseAutoBackupFolder();
    expect(getAutoBackupState()).toMatchObject({ enabled: true, location: "Selected", needsReselect: false });
    await runAutoBackupNow();
    expect(handle.getFileHandle).toHaveBeenCalledWith(AUTO_BACKUP_FILE_NAME, { create: true });
    expect(written).toHaveLength(1);
    expect(written.join("")).toBe(JSON.stringify(exported, null, 2));

    reload();
    expect(getAutoBackupState()).toMatchObject({ enabled: true, location: null, needsReselect: true });
    vi.setSystemTime(T0 + 120 * MINUTE);
    expect(isAutoBackupDue()).toBe(false);
    await expect(runAutoBackupNow()).rejects.toThrow(RESELECT_TEXT);
  });
});
