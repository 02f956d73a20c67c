import { getStorageProvider } from "@/lib/storage";
import { registerUserStoreReload } from "@/lib/stores/reload-user-stores";
import { completeSettings, type AppSettings } from "./settings";

type Listener = () => void;

let cached: AppSettings | null = null;
let pending: Promise<AppSettings | null> | null = null;
// Bumped by every reload and every edit: an answer that arrives after either
// belongs to an older user or an older record and is dropped.
let generation = 0;
const listeners = new Set<Listener>();

function notify(): void {
  for (const listener of [...listeners]) listener();
}

export function getSettingsSnapshot(): AppSettings | null {
  return cached;
}

export function getServerSettingsSnapshot(): AppSettings | null {
  return null;
}

async function read(mine: number): Promise<AppSettings | null> {
  const stored = await getStorageProvider().getSettings();
  if (mine !== generation) return cached;
  cached = completeSettings(stored);
  notify();
  return cached;
}

// Joins the current load, or starts one; later mounts join the finished one
// until a reload is asked for. A failed load leaves the store as it was and
// the next request tries again.
export function loadSettings(): Promise<AppSettings | null> {
  if (pending) return pending;
  const load: Promise<AppSettings | null> = read(++generation).catch(() => {
    if (pending === load) pending = null;
    return cached;
  });
  pending = load;
  return load;
}

export function reloadSettings(): Promise<AppSettings | null> {
  pending = null;
  return loadSettings();
}

// The caller passes the whole record; it is shown at once and written without
// waiting, so writes leave in the order of the edits.
export function updateSettings(next: AppSettings): void {
  // A load still under way would answer the record from before this edit; a
  // mount after it must not re-read storage before the write has landed.
  generation++;
  pending = Promise.resolve(next);
  cached = next;
  notify();
  try {
    void getStorageProvider()
      .setSettings(next)
      .catch(() => {});
  } catch {
    // Not reported: the next edit writes the whole record again.
  }
}

function onVisibilityChange(): void {
  void reloadSettings();
}

export function subscribeSettings(listener: Listener): () => void {
  if (listeners.size === 0 && typeof document !== "undefined") {
    document.addEventListener("visibilitychange", onVisibilityChange);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && typeof document !== "undefined") {
      document.removeEventListener("visibilitychange", onVisibilityChange);
    }
  };
}

registerUserStoreReload(reloadSettings);

export function resetSettingsStoreForTests(): void {
  cached = null;
  pending = null;
  generation++;
}
