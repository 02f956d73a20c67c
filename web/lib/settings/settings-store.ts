import { trackPendingWrite } from "@/lib/host/pending-writes";
import { reportFailedWrite } from "@/lib/stores/failed-write";
import { registerUserStoreReload } from "@/lib/stores/reload-user-stores";
import { getStorageProvider } from "@/lib/stores/storage";
import { createStore, onVisibilityChange } from "@/lib/stores/store";
import { completeSettings, type AppSettings } from "./settings";

// Null until the first load has answered.
const settings = createStore<AppSettings | null>(null, { whileObserved: () => onVisibilityChange(() => void reloadSettings()) });
let pending: Promise<AppSettings | null> | null = null;
// Bumped by every reload and every edit: an answer that arrives after either
// belongs to an older user or an older record and is dropped.
let generation = 0;

export const getSettingsSnapshot = settings.get;

export function getServerSettingsSnapshot(): AppSettings | null {
  return null;
}

export const subscribeSettings = settings.subscribe;

async function read(mine: number): Promise<AppSettings | null> {
  const stored = await getStorageProvider().getSettings();
  if (mine !== generation) return settings.get();
  settings.set(completeSettings(stored));
  return settings.get();
}

// Joins the current load, or starts one; later mounts join the finished one
// until a reload is asked for. A failed load leaves the store as it was and
// the next request tries again.
export function loadSettings(): Promise<AppSettings | null> {
  if (pending) return pending;
  const load: Promise<AppSettings | null> = read(++generation).catch(() => {
    if (pending === load) pending = null;
    return settings.get();
  });
  pending = load;
  return load;
}

export function reloadSettings(): Promise<AppSettings | null> {
  pending = null;
  return loadSettings();
}

// The caller passes the whole record; it is shown at once and written without
// waiting, so writes leave in the order of the edits. A write that fails is
// reported and the stored record read again, unless a newer edit has been
// made since (its own write carries the whole record).
export function updateSettings(next: AppSettings): void {
  // A load still under way would answer the record from before this edit; a
  // mount after it must not re-read storage before the write has landed.
  const mine = ++generation;
  pending = Promise.resolve(next);
  settings.set(next);
  let write: Promise<void>;
  try {
    write = getStorageProvider().setSettings(next);
  } catch (error) {
    write = Promise.reject(error);
  }
  trackPendingWrite(write).catch((error: unknown) => {
    reportFailedWrite(error);
    if (mine === generation) void reloadSettings();
  });
}

registerUserStoreReload(reloadSettings);

export function resetSettingsStoreForTests(): void {
  settings.set(null);
  pending = null;
  generation++;
}
