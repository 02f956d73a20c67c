import { z } from "zod";
import { invoke, isDesktopHost } from "@/lib/host/bridge";
import { writeFileInChunks } from "@/lib/host/desktop-file-store";
import { createStore } from "@/lib/stores/store";
import { streamBackup } from "./backup";
import { BUSY_TEXT, isDataOperationRunning } from "./exclusive";

export const AUTO_BACKUP_POLL_MS = 60_000;
export const AUTO_BACKUP_INTERVAL_OPTIONS = [5, 15, 30, 60] as const;
export const AUTO_BACKUP_FILE_NAME = "tevarion-auto-backup.json";
const CONFIG_KEY = "tevarion:auto-backup-config";

export const NO_FOLDER_TEXT = "No backup folder selected.";
export const RESELECT_TEXT = "Backup folder needs to be selected again this session.";

const autoBackupConfigSchema = z.object({
  enabled: z.boolean(),
  folderPath: z.string().nullable(),
  lastBackupAt: z.string().nullable(),
  intervalMinutes: z.number(),
});
export type AutoBackupConfig = z.infer<typeof autoBackupConfigSchema>;

const DEFAULT_CONFIG: AutoBackupConfig = Object.freeze({ enabled: false, folderPath: null, lastBackupAt: null, intervalMinutes: 15 });

export interface AutoBackupState {
  enabled: boolean;
  lastBackupAt: string | null;
  intervalMinutes: number;
  location: string | null;
  needsReselect: boolean;
}

// The browser's folder handle (web mode); only what this module uses of it.
interface DirectoryHandle {
  getFileHandle(name: string, options: { create: boolean }): Promise<{
    createWritable(): Promise<{ write(data: BufferSource): Promise<void>; close(): Promise<void>; abort?(): Promise<void> }>;
  }>;
}
type DirectoryPicker = (options?: { mode?: "readwrite" }) => Promise<DirectoryHandle>;

// Null until first read: from local storage at the first look, not at module
// load, so a page prerendered without a window reads it once it runs.
let config = createStore<AutoBackupConfig | null>(null);
let folderHandle: DirectoryHandle | null = null;
let snapshot: AutoBackupState | null = null;
let writing = false;

// Each field is taken when it has its type, so one bad field keeps the rest.
function readConfig(): AutoBackupConfig {
  const read = config.get();
  if (read) return read;
  const next: AutoBackupConfig = { ...DEFAULT_CONFIG };
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(CONFIG_KEY) ?? "null");
    if (typeof stored === "object" && stored !== null) {
      const shape = autoBackupConfigSchema.shape;
      for (const key of Object.keys(shape) as (keyof AutoBackupConfig)[]) {
        const field = shape[key].safeParse((stored as Record<string, unknown>)[key]);
        if (field.success) (next as Record<string, unknown>)[key] = field.data;
      }
    }
  } catch {
    // Unreadable: the defaults.
  }
  if (!(AUTO_BACKUP_INTERVAL_OPTIONS as readonly number[]).includes(next.intervalMinutes)) next.intervalMinutes = DEFAULT_CONFIG.intervalMinutes;
  config.set(next);
  return next;
}

function change(update: Partial<AutoBackupConfig>): void {
  const next = { ...readConfig(), ...update };
  snapshot = null;
  try {
    localStorage.setItem(CONFIG_KEY, JSON.stringify(next));
  } catch {
    // Storage full or refused: the change holds for this page load.
  }
  config.set(next);
}

const PROFILE_FOLDER = /^(?:[A-Za-z]:\\Users\\[^\\]+|\/Users\/[^/]+|\/home\/[^/]+)(?=$|[\\/])/;

// The folder with the user's own profile folder written "~".
export function displayFolder(path: string): string {
  return path.replace(PROFILE_FOLDER, "~");
}

function directoryPicker(): DirectoryPicker | undefined {
  if (typeof window === "undefined") return undefined;
  const picker = (window as unknown as { showDirectoryPicker?: DirectoryPicker }).showDirectoryPicker;
  return typeof picker === "function" ? picker.bind(window) : undefined;
}

export function isAutoBackupSupported(): boolean {
  return isDesktopHost() || directoryPicker() !== undefined;
}

export function getAutoBackupState(): AutoBackupState {
  if (snapshot) return snapshot;
  const current = readConfig();
  const desktop = isDesktopHost();
  snapshot = {
    enabled: current.enabled,
    lastBackupAt: current.lastBackupAt,
    intervalMinutes: current.intervalMinutes,
    location: desktop
      ? current.folderPath === null
        ? null
        : displayFolder(current.folderPath)
      : folderHandle
        ? "Selected"
        : null,
    needsReselect: !desktop && current.enabled && folderHandle === null,
  };
  return snapshot;
}

const SERVER_STATE: AutoBackupState = Object.freeze({
  enabled: false,
  lastBackupAt: null,
  intervalMinutes: DEFAULT_CONFIG.intervalMinutes,
  location: null,
  needsReselect: false,
});
export const getServerAutoBackupState = () => SERVER_STATE;

export function subscribeAutoBackup(listener: () => void): () => void {
  return config.subscribe(listener);
}

export async function chooseAutoBackupFolder(): Promise<void> {
  if (isDesktopHost()) {
    const picked = await invoke(
      "plugin:dialog|open",
      { options: { directory: true, multiple: false, title: "Choose a backup folder" } },
      { reply: z.string().nullable() },
    );
    if (picked === null || picked === "") return;
    change({ enabled: true, folderPath: picked });
    return;
  }
  const picker = directoryPicker();
  if (!picker) return;
  let handle: DirectoryHandle;
  try {
    handle = await picker({ mode: "readwrite" });
  } catch (error) {
    // The user closed the picker.
    if (error instanceof DOMException && error.name === "AbortError") return;
    throw error;
  }
  folderHandle = handle;
  change({ enabled: true, folderPath: null });
}

export function disableAutoBackup(): void {
  change({ enabled: false });
}

export function setAutoBackupInterval(minutes: number): void {
  change({ intervalMinutes: minutes });
}

// Nothing is due while a restore or a wipe runs: the next check takes it.
export function isAutoBackupDue(now: number = Date.now()): boolean {
  const state = getAutoBackupState();
  if (!state.enabled || state.needsReselect || writing || isDataOperationRunning()) return false;
  if (state.lastBackupAt === null) return true;
  const last = Date.parse(state.lastBackupAt);
  return Number.isNaN(last) || now - last >= state.intervalMinutes * 60_000;
}

function joinFolder(folder: string, name: string): string {
  const separator = folder.includes("\\") ? "\\" : "/";
  return folder.endsWith(separator) ? folder + name : folder + separator + name;
}

// The host writes to a staging file and renames it over the old one, and
// the browser's writable stream replaces the file only on close, so a backup
// cut short never leaves a broken file in place of the last good one. The
// file goes in chunks as it is made, so no copy of the whole backup is held.
export async function runAutoBackupNow(): Promise<void> {
  if (isDataOperationRunning()) throw new Error(BUSY_TEXT);
  const current = readConfig();
  const desktop = isDesktopHost();
  if (desktop && current.folderPath === null) throw new Error(NO_FOLDER_TEXT);
  if (!desktop && folderHandle === null) throw new Error(RESELECT_TEXT);
  writing = true;
  try {
    const backup = await streamBackup();
    if (desktop && current.folderPath !== null) {
      await writeFileInChunks(joinFolder(current.folderPath, AUTO_BACKUP_FILE_NAME), backup.chunks);
    } else if (folderHandle) {
      const file = await folderHandle.getFileHandle(AUTO_BACKUP_FILE_NAME, { create: true });
      const stream = await file.createWritable();
      try {
        for await (const chunk of backup.chunks) await stream.write(chunk);
      } catch (error) {
        await stream.abort?.().catch(() => {});
        throw error;
      }
      await stream.close();
    }
  } finally {
    writing = false;
  }
  change({ lastBackupAt: new Date().toISOString() });
}

export function resetAutoBackupForTests(): void {
  config = createStore<AutoBackupConfig | null>(null);
  folderHandle = null;
  snapshot = null;
  writing = false;
}
