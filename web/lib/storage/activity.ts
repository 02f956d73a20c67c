import { getStorageProvider } from "./provider";
import { nowIso, type ActivityLog } from "./types";

type Listener = () => void;

let cache: ActivityLog | undefined;
let loading: Promise<void> | undefined;
const listeners = new Set<Listener>();

function notify(): void {
  for (const listener of [...listeners]) listener();
}

// A failed load leaves the cache as it was and reports nothing.
export function ensureActivityLoaded(): Promise<void> {
  if (loading) return loading;
  const mine: Promise<void> = getStorageProvider()
    .listActivity()
    .then(
      (log) => {
        // A newer reload owns the cache now.
        if (loading !== mine) return;
        cache = log;
        notify();
      },
      () => {},
    );
  loading = mine;
  return mine;
}

export function reloadActivityLog(): Promise<void> {
  loading = undefined;
  return ensureActivityLoaded();
}

export function getActivityCache(): ActivityLog | undefined {
  return cache;
}

export function subscribeActivityLog(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// The screen empties at once; storage is cleared afterwards.
export async function clearActivityCache(): Promise<void> {
  cache = { entries: [], clearedAt: nowIso() };
  notify();
  await getStorageProvider().clearActivity();
}

// What pages call after a user action: written without waiting, and the
// cache reloads once the entry is stored. A failure reports nothing.
export function logActivity(message: string, suiteId?: string): void {
  void getStorageProvider()
    .logActivity(message, suiteId)
    .then(
      () => reloadActivityLog(),
      () => {},
    );
}

export function clearActivity(): Promise<void> {
  return getStorageProvider().clearActivity();
}
