import type { TestSuite } from "@/lib/generation/types";
import {
  clearActivityCache,
  ensureActivityLoaded,
  getActivityCache,
  logActivity,
  reloadActivityLog,
  subscribeActivityLog,
  type ActivityEntry,
  type ActivityLog,
} from "@/lib/storage";
import { registerUserStoreReload } from "./reload-user-stores";

registerUserStoreReload(reloadActivityLog);

export { clearActivityCache, logActivity, reloadActivityLog };

let users = 0;

function onVisibilityChange(): void {
  void reloadActivityLog();
}

// Subscribes one component to the shared activity cache; while any is
// subscribed, the log reloads whenever the page is hidden or shown again.
export function subscribeActivityStore(listener: () => void): () => void {
  const unsubscribe = subscribeActivityLog(listener);
  if (++users === 1 && typeof document !== "undefined") document.addEventListener("visibilitychange", onVisibilityChange);
  void ensureActivityLoaded();
  return () => {
    unsubscribe();
    if (--users === 0 && typeof document !== "undefined") document.removeEventListener("visibilitychange", onVisibilityChange);
  };
}

export const getActivitySnapshot = (): ActivityLog | undefined => getActivityCache();
export const getServerActivitySnapshot = (): ActivityLog | undefined => undefined;

function time(entry: ActivityEntry): number {
  return Date.parse(entry.timestamp);
}

// Suites that were never logged (made before logging existed, or whose entry
// was trimmed) still show as generated, unless the log was cleared after they
// were made. These entries live in memory only.
export function withBackfill(entries: ActivityEntry[], clearedAt: string | null, liveSuites: TestSuite[]): ActivityEntry[] {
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
  // Array sort is stable: equal times keep stored entries before backfilled ones.
  return [...entries, ...backfilled].sort((a, b) => time(b) - time(a));
}
