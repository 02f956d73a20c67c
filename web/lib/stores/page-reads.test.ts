// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = await startSqliteHost();
  current.provider = host.provider({ userKey: () => "local-guest", now: tickingClock() });
});
afterEach(() => host.remove());

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

const reads = () =>
  host.statements
    .map((statement) => statement.query)
    .filter((query) => /^SELECT (summary|data) FROM (test_suites|execution_runs|activity_log)/.test(query))
    .map((query) => query.match(/FROM (\w+)/)![1] + (query.startsWith("SELECT summary") ? " summaries" : ""));

describe("the reads a full page load starts before the app hydrates", () => {
  test.each([
    { path: "/", search: "", read: ["activity_log", "test_suites summaries", "execution_runs summaries"] },
    { path: "/index.html", search: "", read: ["activity_log", "test_suites summaries", "execution_runs summaries"] },
    { path: "/suites", search: "", read: ["test_suites summaries"] },
    { path: "/suites.html", search: "", read: ["test_suites summaries"] },
    { path: "/executor", search: "", read: ["execution_runs summaries", "test_suites summaries"] },
    { path: "/executor/", search: "?run=r1", read: ["execution_runs summaries", "test_suites summaries", "execution_runs"] },
    { path: "/executor", search: "?view=trends&suite=s1", read: ["execution_runs summaries", "test_suites summaries", "execution_runs"] },
    { path: "/results", search: "?id=s1", read: ["test_suites"] },
    { path: "/results", search: "", read: [] },
    { path: "/kanban", search: "", read: [] },
  ])("$path $search reads $read", async ({ path, search, read }) => {
    const { writeSession, localSession } = await import("./session-store");
    writeSession(localSession());
    const { startPageLoadReads } = await import("./page-reads");
    startPageLoadReads({ pathname: path, search });
    await settle();
    expect(reads().sort()).toEqual([...read].sort());
  });

  test("signed out, the launch screen reads nothing of anyone's", async () => {
    const { startPageLoadReads } = await import("./page-reads");
    startPageLoadReads({ pathname: "/", search: "" });
    await settle();
    expect(reads()).toEqual([]);
  });

  test("the page's first pass finds the records read, and its own start reads nothing again", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "s1", featureName: "Checkout" }));
    const { writeSession, localSession } = await import("./session-store");
    writeSession(localSession());
    const { startPageLoadReads, startReads, SUITES_STORES } = await import("./page-reads");
    startPageLoadReads({ pathname: "/suites", search: "" });
    await settle();
    const { getTestSuiteSummariesSnapshot } = await import("./test-suites-store");
    expect(getTestSuiteSummariesSnapshot().summaries.map((summary) => summary.featureName)).toEqual(["Checkout"]);
    startReads(SUITES_STORES);
    await settle();
    expect(reads()).toEqual(["test_suites summaries"]);
  });
});

describe("the shared reads once a page has loaded", () => {
  test("the summaries, the runs and the log are read in the background a moment after the load, once each", async () => {
    const { writeSession, localSession } = await import("./session-store");
    writeSession(localSession());
    const { startPageLoadReads, startSharedReadsOnceLoaded } = await import("./page-reads");
    startPageLoadReads({ pathname: "/suites", search: "" });
    startSharedReadsOnceLoaded(window);
    await settle();
    expect(reads()).toEqual(["test_suites summaries"]);
    await new Promise((resolve) => setTimeout(resolve, 400));
    await settle();
    expect(reads().sort()).toEqual(["activity_log", "execution_runs summaries", "test_suites summaries"]);
  });

  test("signed out, nothing is read", async () => {
    const { startSharedReadsOnceLoaded } = await import("./page-reads");
    startSharedReadsOnceLoaded(window);
    await new Promise((resolve) => setTimeout(resolve, 400));
    await settle();
    expect(reads()).toEqual([]);
  });
});
