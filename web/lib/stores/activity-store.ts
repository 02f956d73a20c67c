import { nowIso, type ActivityEntry, type ActivityLog, type TestSuiteSummary } from "@/lib/storage/types";
import { createCachedStore, LOADING_STATE, type CachedState } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { getStorageProvider } from "./storage";

// The log reloads whenever the page is hidden or shown again while anyone
// shows it.
export const activityStore = createCachedStore<ActivityLog>({
  load: () => getStorageProvider().listActivity(),
  reloadOnVisibilityChange: true,
});

export function reloadActivityLog(): Promise<void> {
  return activityStore.reload();
}
registerUserStoreReload(reloadActivityLog);

export const subscribeActivityStore = activityStore.subscribe;
export const getActivitySnapshot = activityStore.getState;
export const getServerActivitySnapshot = (): CachedState<ActivityLog> => LOADING_STATE;

// What pages call after a user action: written without waiting; the log
// shows the entry once it is stored (the store reads the log again).
export async function logActivity(message: string, suiteId?: string): Promise<boolean> {
  const saved = await activityStore.write(() => getStorageProvider().logActivity(message, suiteId));
  if (saved) void reloadActivityLog().catch(() => {});
  return saved;
}

// The screen empties at once; storage is cleared afterwards.
export function clearActivityLog(): Promise<boolean> {
  activityStore.update(() => ({ entries: [], clearedAt: nowIso() }));
  return activityStore.write(() => getStorageProvider().clearActivity());
}

// Suites that were never logged (made before logging existed, or whose entry
// was trimmed) still show as generated, unless the log was cleared after they
// were made. These entries live in memory only.
export function withBackfill(
  entries: ActivityEntry[],
  clearedAt: string | null,
  liveSuites: readonly Pick<TestSuiteSummary, "id" | "featureName" | "createdAt" | "deletedAt">[],
): ActivityEntry[] {
  const logged = new Set(entries.map((entry) => entry.suiteId).filter((id) => id !== undefined));
  const clearedTime = clearedAt === null ? null : Date.parse(clearedAt);
  const backfilled: ActivityEntry[] = liveSuites
    .filter((suite) => !suite.deletedAt && !logged.has(suite.id))
    .filter((suite) => clearedTime === null || Date.parse(suite.createdAt) > clearedTime)
    .map((suite) => ({
      id: `backfill-${suite.id}`,
      message: `Generated "${suite.featureName}"`,
      timestamp: suite.createdAt,
      suiteId: suite.id,
    }));
  // Each time parsed once, not at every comparison: a thousand suites meant
  // some twenty thousand parses per page load. The sort is stable: equal
  // times keep stored entries before backfilled ones.
  return [...entries, ...backfilled]
    .map((entry) => ({ entry, time: Date.parse(entry.timestamp) }))
    .sort((a, b) => b.time - a.time)
    .map(({ entry }) => entry);
}
