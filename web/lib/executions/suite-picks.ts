import type { TestSuite } from "@/lib/generation/types";
import type { ExecutionRunSummary } from "@/lib/types/execution";

// Kept in the web view's local storage, shared by every user of the machine.
export const FAVORITE_SUITES_KEY = "tevarion:favorite-execution-suites";
export const RECENT_SUITES_KEY = "tevarion:recent-execution-suites";
export const RECENT_SUITES_LIMIT = 5;

// Anything but a JSON array reads as empty; members that are not texts are dropped.
export function parseSuiteIdList(text: string | null): string[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function read(key: string): string[] {
  try {
    return parseSuiteIdList(storage()?.getItem(key) ?? null);
  } catch {
    return [];
  }
}

// A refused write (full or blocked storage) leaves the lists as they were.
function write(key: string, ids: readonly string[]): void {
  try {
    storage()?.setItem(key, JSON.stringify(ids));
  } catch {
    // Nothing to keep; the next read shows what is stored.
  }
}

export const readFavoriteSuiteIds = () => read(FAVORITE_SUITES_KEY);
export const readRecentSuiteIds = () => read(RECENT_SUITES_KEY);

// In the order of starring; unstarring removes every copy of the id.
export function toggledFavorite(favorites: readonly string[], suiteId: string): string[] {
  return favorites.includes(suiteId) ? favorites.filter((id) => id !== suiteId) : [...favorites, suiteId];
}

export function toggleFavoriteSuite(suiteId: string): void {
  write(FAVORITE_SUITES_KEY, toggledFavorite(readFavoriteSuiteIds(), suiteId));
}

// The started suite first, without repeats, at most five.
export function withRecentSuite(recents: readonly string[], suiteId: string): string[] {
  return [suiteId, ...recents.filter((id) => id !== suiteId)].slice(0, RECENT_SUITES_LIMIT);
}

export function rememberStartedSuite(suiteId: string): void {
  write(RECENT_SUITES_KEY, withRecentSuite(readRecentSuiteIds(), suiteId));
}

// What the start dialog reads of a suite; summaries have it.
export type PickableSuite = Pick<TestSuite, "id" | "featureName" | "module">;

export interface SuiteOptionGroups<S extends PickableSuite = PickableSuite> {
  // Without search text: favourites, then recent suites that are not
  // favourites, then every other suite. With search text every match is in
  // `others`, in suite-list order.
  favorites: S[];
  recent: S[];
  others: S[];
}

export function suiteMatches(suite: PickableSuite, search: string): boolean {
  const wanted = search.trim().toLowerCase();
  return suite.featureName.toLowerCase().includes(wanted) || suite.module.toLowerCase().includes(wanted);
}

export function suiteOptionGroups<S extends PickableSuite>(
  suites: readonly S[],
  favoriteIds: readonly string[],
  recentIds: readonly string[],
  search: string,
): SuiteOptionGroups<S> {
  if (search.trim() !== "") return { favorites: [], recent: [], others: suites.filter((suite) => suiteMatches(suite, search)) };
  const favoriteSet = new Set(favoriteIds);
  const favorites = suites.filter((suite) => favoriteSet.has(suite.id));
  const byId = new Map(suites.map((suite) => [suite.id, suite]));
  const recent: S[] = [];
  for (const id of new Set(recentIds)) {
    const suite = byId.get(id);
    if (suite && !favoriteSet.has(id)) recent.push(suite);
  }
  const grouped = new Set([...favorites, ...recent]);
  return { favorites, recent, others: suites.filter((suite) => !grouped.has(suite)) };
}

// The rows in the order the keys walk them.
export function suiteOptionRows<S extends PickableSuite>(groups: SuiteOptionGroups<S>): S[] {
  return [...groups.favorites, ...groups.recent, ...groups.others];
}

// The latest start among the suite's runs that are not deleted (archived ones count).
export function lastExecutedAt(runs: readonly ExecutionRunSummary[], suiteId: string): string | null {
  let latest: string | null = null;
  let latestMs = -Infinity;
  for (const run of runs) {
    if (run.suiteId !== suiteId || run.deletedAt) continue;
    const ms = Date.parse(run.startedAt);
    if (ms > latestMs) {
      latestMs = ms;
      latest = run.startedAt;
    }
  }
  return latest;
}
