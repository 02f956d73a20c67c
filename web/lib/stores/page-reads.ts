import { activityStore } from "./activity-store";
import type { CachedStore } from "./cached-store";
import { executionRunSummariesStore, executionRunsStore } from "./execution-runs-store";
import { getSessionSnapshot } from "./session-store";
import { testSuiteStore, testSuiteSummariesStore } from "./test-suites-store";

export type Readable = Pick<CachedStore<unknown>, "ensureLoaded">;

// What each page's widgets read as it opens. The dashboard's log comes
// first: it is the smallest reply, and the reads run in turn.
export const DASHBOARD_STORES = [activityStore, testSuiteSummariesStore, executionRunSummariesStore];
export const SUITES_STORES = [testSuiteSummariesStore];
// Every view of the executions page starts from the run and suite summaries.
export const EXECUTOR_STORES = [executionRunSummariesStore, testSuiteSummariesStore];
// An address that opens a run, or the trends, shows results whole.
const EXECUTOR_RUN_STORES = [...EXECUTOR_STORES, executionRunsStore];

// Loads already started or done are left as they are; a failure shows in
// the widgets that subscribe.
export function startReads(stores: readonly Readable[]): void {
  for (const store of stores) void store.ensureLoaded().catch(() => {});
}

// The reads of the page at an address, as the static export serves it
// ("/executor", "/executor.html", "/results?id=…").
export function pageStores(pathname: string, search: string): readonly Readable[] {
  const path = pathname.replace(/(\/index)?(\.html)?\/?$/, "") || "/";
  switch (path) {
    case "/":
      return DASHBOARD_STORES;
    case "/suites":
      return SUITES_STORES;
    case "/executor": {
      const query = new URLSearchParams(search);
      return query.has("run") || query.get("view") === "trends" ? EXECUTOR_RUN_STORES : EXECUTOR_STORES;
    }
    case "/results": {
      const id = new URLSearchParams(search).get("id");
      return id === null ? [] : [testSuiteStore(id)];
    }
    default:
      return [];
  }
}

// A full page load: the first page's reads start before the app's code has
// hydrated and drawn the shell, so the host answers while that runs and the
// page can draw its records on its first pass. Signed out, the launch
// screen reads nothing.
export function startPageLoadReads(location: Pick<Location, "pathname" | "search">): void {
  if (getSessionSnapshot() === null) return;
  startReads(pageStores(location.pathname, location.search));
}

// Time for a page that has just loaded to draw itself before anything else
// runs beside it.
const SETTLED_MS = 300;

// Once a page has loaded, the records the workspace's main pages share (the
// suite summaries, the runs and the log) are read in the background, so a
// first visit to the dashboard, Suites or the executions page draws them at
// once instead of waiting for them.
export function startSharedReadsOnceLoaded(target: Window): void {
  const later = () =>
    target.setTimeout(() => {
      if (getSessionSnapshot() !== null) startReads(DASHBOARD_STORES);
    }, SETTLED_MS);
  if (target.document.readyState === "complete") later();
  else target.addEventListener("load", later, { once: true });
}
