// @vitest-environment happy-dom
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { makeArticle, makeEvidenceCase, makeEvidenceItem, makeRun, makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { TestCaseExecution } from "@/lib/types/execution";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
const toastError = vi.hoisted(() => vi.fn());
vi.mock("@/lib/toast", () => ({ toast: { error: toastError } }));

const DAY = 86_400_000;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();

let host: SqliteHost;
let user = "alice@example.com";
beforeEach(async () => {
  vi.resetModules();
  toastError.mockClear();
  host = await startSqliteHost();
  user = "alice@example.com";
  current.provider = host.provider({ userKey: () => user, now: tickingClock() });
});
afterEach(() => host.remove());

// Lets the background writes and loads finish.
async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

function writes(table: string) {
  return host.statements.filter((s) => s.query.startsWith(`INSERT INTO ${table}`) || s.query.startsWith(`DELETE FROM ${table}`));
}

describe("purging what was deleted more than 30 days ago", () => {
  test.each([
    {
      store: "test suites",
      save: (p: StorageProvider, id: string, deletedAt: string | null) => p.saveTestSuite(makeSuite({ id, deletedAt })),
      load: async () => {
        const store = await import("./test-suites-store");
        await store.testSuitesStore.ensureLoaded();
        const view = store.getTestSuitesSnapshot();
        return { live: view.testSuites, deleted: view.deletedSuites };
      },
      stored: (p: StorageProvider) => p.listTestSuites(),
    },
    {
      store: "execution runs",
      save: (p: StorageProvider, id: string, deletedAt: string | null) => p.saveExecutionRun(makeRun({ id, deletedAt })),
      load: async () => {
        const store = await import("./execution-runs-store");
        await store.executionRunsStore.ensureLoaded();
        const runs = store.getExecutionRunsSnapshot().executionRuns;
        return { live: runs.filter((r) => !r.deletedAt), deleted: runs.filter((r) => r.deletedAt) };
      },
      stored: (p: StorageProvider) => p.listExecutionRuns(),
    },
    {
      store: "knowledge articles",
      save: (p: StorageProvider, id: string, deletedAt: string | null) => p.saveKnowledgeArticle(makeArticle({ id, deletedAt })),
      load: async () => {
        const store = await import("./knowledge-store");
        await store.knowledgeStore.ensureLoaded();
        const articles = store.getKnowledgeSnapshot().articles;
        return { live: articles.filter((a) => !a.deletedAt), deleted: articles.filter((a) => a.deletedAt) };
      },
      stored: (p: StorageProvider) => p.listKnowledgeArticles(),
    },
  ])("$store: 31 days ago is removed from storage and the lists, 29 days ago stays deleted", async ({ save, load, stored }) => {
    const p = current.provider;
    await save(p, "old", ago(31 * DAY));
    await save(p, "recent", ago(29 * DAY));
    await save(p, "live", null);
    const { live, deleted } = await load();
    expect(live.map((r) => r.id)).toEqual(["live"]);
    expect(deleted.map((r) => r.id)).toEqual(["recent"]);
    expect((await stored(p)).map((r) => r.id).sort()).toEqual(["live", "recent"]);
  });

  test("evidence is never purged", async () => {
    await current.provider.saveEvidenceCase(makeEvidenceCase({ id: "old", deletedAt: ago(400 * DAY) }));
    const store = await import("./evidence-store");
    await store.evidenceStore.ensureLoaded();
    expect(store.getEvidenceSnapshot().evidenceCases.map((c) => c.id)).toEqual(["old"]);
  });

  test("a failed read shows the failure, reports nothing, and a retry loads", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "s" }));
    const select = host.bridge.replies.get("plugin:sql|select")!;
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("disk I/O error");
    });
    const store = await import("./test-suites-store");
    await expect(store.testSuitesStore.ensureLoaded()).rejects.toThrow("disk I/O error");
    expect(store.getTestSuitesSnapshot()).toMatchObject({ loaded: false, status: "failed", error: new Error("disk I/O error") });
    expect(toastError).not.toHaveBeenCalled();

    host.bridge.replies.set("plugin:sql|select", select);
    await store.reloadTestSuites();
    expect(store.getTestSuitesSnapshot()).toMatchObject({ loaded: true, status: "ready", error: undefined });
    expect(store.getTestSuitesSnapshot().testSuites.map((s) => s.id)).toEqual(["s"]);
  });
});

describe("test suites", () => {
  test("soft delete moves a suite to the recycle bin at once and restore brings it back, in storage too", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "s" }));
    const store = await import("./test-suites-store");
    await store.testSuitesStore.ensureLoaded();

    store.softDeleteTestSuite("s");
    expect(store.getTestSuitesSnapshot().testSuites).toEqual([]);
    expect(store.getTestSuitesSnapshot().deletedSuites.map((s) => s.id)).toEqual(["s"]);
    await settle();
    expect((await current.provider.listTestSuites())[0].deletedAt).toBe(store.getTestSuitesSnapshot().deletedSuites[0].deletedAt);

    store.restoreTestSuite("s");
    expect(store.getTestSuitesSnapshot().testSuites.map((s) => s.id)).toEqual(["s"]);
    await settle();
    expect((await current.provider.listTestSuites())[0].deletedAt).toBeNull();
  });

  test("an update of an id that is not cached changes no cache but still reaches storage", async () => {
    const store = await import("./test-suites-store");
    await store.testSuitesStore.ensureLoaded();
    await current.provider.saveTestSuite(makeSuite({ id: "elsewhere" }));
    const before = store.getTestSuitesSnapshot();
    store.updateTestSuite("elsewhere", (s) => ({ ...s, featureName: "Renamed" }));
    expect(store.getTestSuitesSnapshot()).toBe(before);
    await settle();
    expect((await current.provider.listTestSuites())[0].featureName).toBe("Renamed");
  });

  test.each([
    {
      what: "a new suite disappears",
      act: (store: typeof import("./test-suites-store")) => store.saveTestSuite(makeSuite({ id: "new" })),
      shown: ["kept", "new"],
    },
    {
      what: "a removed suite comes back",
      act: (store: typeof import("./test-suites-store")) => store.removeTestSuite("kept"),
      shown: [],
    },
  ])("after a failed write the error is toasted once and $what: the list shows what is stored", async ({ act, shown }) => {
    await current.provider.saveTestSuite(makeSuite({ id: "kept" }));
    const store = await import("./test-suites-store");
    await store.testSuitesStore.ensureLoaded();
    host.bridge.replies.set("plugin:sql|execute", () => {
      throw new Error("error returned from database: (code: 13) database or disk is full");
    });
    const saved = act(store);
    expect(store.getTestSuitesSnapshot().testSuites.map((s) => s.id).sort()).toEqual(shown);
    expect(await saved).toBe(false);
    await settle();
    expect(toastError).toHaveBeenCalledTimes(1);
    expect(toastError.mock.calls[0][0]).toBe("Couldn't save your change: the disk is full. Free some disk space, then try again.");
    expect(store.getTestSuitesSnapshot().testSuites.map((s) => s.id)).toEqual(["kept"]);
  });

  test("two components share one load and both re-render when one saves", async () => {
    const { useTestSuites } = await import("./use-test-suites");
    function Names({ label }: { label: string }) {
      const { testSuites, loaded, saveTestSuite } = useTestSuites();
      return (
        <button type="button" onClick={() => saveTestSuite(makeSuite({ id: "added", featureName: "Added" }))}>
          {label}: {loaded ? testSuites.map((s) => s.featureName).join(",") || "none" : "loading"}
        </button>
      );
    }
    render(
      <>
        <Names label="one" />
        <Names label="two" />
      </>,
    );
    await act(settle);
    expect(screen.getByText("one: none")).toBeTruthy();
    expect(host.statements.filter((s) => s.query.startsWith("SELECT data FROM test_suites"))).toHaveLength(1);
    await act(async () => screen.getByText("one: none").click());
    expect(screen.getByText("two: Added")).toBeTruthy();
  });

  test("reloads when the page is hidden or shown again, while it is in use", async () => {
    const { useTestSuites } = await import("./use-test-suites");
    function Count() {
      const { testSuites } = useTestSuites();
      return <p>{testSuites.length} suites</p>;
    }
    const view = render(<Count />);
    await act(settle);
    await current.provider.saveTestSuite(makeSuite({ id: "from-another-window" }));
    await act(async () => {
      document.dispatchEvent(new Event("visibilitychange"));
      await settle();
    });
    expect(screen.getByText("1 suites")).toBeTruthy();
    view.unmount();
    const selects = host.statements.length;
    document.dispatchEvent(new Event("visibilitychange"));
    await settle();
    expect(host.statements.length).toBe(selects);
  });
});

describe("suite summaries and suites opened by id", () => {
  type Stores = typeof import("./test-suites-store");
  const heads = (store: Stores) => store.getTestSuiteSummariesSnapshot().summaries.map((s) => [s.id, s.featureName, s.testCases.length]);
  const wholeReads = () => host.statements.filter((s) => s.query.startsWith("SELECT data FROM test_suites WHERE user_email"));

  test("every change shows in the summaries and the opened suite, and no whole list is read", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "a", featureName: "A", testCases: makeCases(2) }));
    await current.provider.saveTestSuite(makeSuite({ id: "b", featureName: "B", createdAt: "2026-02-01T00:00:00.000Z" }));
    const store = await import("./test-suites-store");
    const opened = store.testSuiteStore("a");
    await Promise.all([store.testSuiteSummariesStore.ensureLoaded(), opened.ensureLoaded()]);
    expect(heads(store)).toEqual([["b", "B", 0], ["a", "A", 2]]);

    // The opened copy is changed at once, and its summary with it.
    store.updateTestSuite("a", (suite) => ({ ...suite, testCases: suite.testCases.slice(1) }));
    expect(opened.get()?.testCases.map((c) => c.id)).toEqual(["TC-002"]);
    expect(heads(store)[1]).toEqual(["a", "A", 1]);
    store.saveTestSuite(makeSuite({ id: "c", featureName: "C", createdAt: "2026-03-01T00:00:00.000Z" }));
    // Nothing holds "b" whole: its summary changes once the write has landed.
    const renamed = store.updateTestSuite("b", (suite) => ({ ...suite, featureName: "Renamed" }));
    expect(heads(store)[1]).toEqual(["b", "B", 0]);
    await renamed;
    expect(heads(store)).toEqual([["c", "C", 0], ["b", "Renamed", 0], ["a", "A", 1]]);
    await store.softDeleteTestSuite("c");
    expect(store.getTestSuiteSummariesSnapshot().deletedSummaries.map((s) => s.id)).toEqual(["c"]);
    await settle();
    expect(wholeReads()).toHaveLength(0);

    const stored = (await current.provider.listTestSuites()).map((suite) => [suite.id, suite.featureName, suite.testCases.length]);
    expect(stored).toEqual([["c", "C", 0], ["b", "Renamed", 0], ["a", "A", 1]]);
  });

  test("a suite opened while its save is under way is read once the save has landed", async () => {
    const store = await import("./test-suites-store");
    await store.testSuiteSummariesStore.ensureLoaded();
    const saved = store.saveTestSuite(makeSuite({ id: "new" }));
    await store.testSuiteStore("new").ensureLoaded();
    expect(store.testSuiteStore("new").get()?.id).toBe("new");
    expect(store.testSuiteStore("missing").get()).toBeUndefined();
    await store.testSuiteStore("missing").ensureLoaded();
    expect(store.testSuiteStore("missing").get()).toBeNull();
    expect(await saved).toBe(true);
  });

  test("a failed write is toasted once and every view that was read shows what is stored; the whole list stays unread", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "a", featureName: "A" }));
    const store = await import("./test-suites-store");
    await Promise.all([store.testSuiteSummariesStore.ensureLoaded(), store.testSuiteStore("a").ensureLoaded()]);
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("disk I/O error");
    });
    expect(await store.updateTestSuite("a", (suite) => ({ ...suite, featureName: "Lost" }))).toBe(false);
    expect(toastError).toHaveBeenCalledTimes(1);
    await settle();
    // The reloads meet the same fault and show it.
    expect(store.getTestSuiteSummariesSnapshot().status).toBe("failed");
    expect(store.testSuiteStore("a").getState().status).toBe("failed");
    expect(store.testSuitesStore.getState().status).toBe("loading");
    expect(wholeReads()).toHaveLength(0);
  });

  test("a change of user reloads the summaries and opened suites with the new user's records", async () => {
    await current.provider.saveTestSuite(makeSuite({ id: "alice" }));
    const store = await import("./test-suites-store");
    const { reloadUserStores } = await import("./reload-user-stores");
    await Promise.all([store.testSuiteSummariesStore.ensureLoaded(), store.testSuiteStore("alice").ensureLoaded()]);
    user = "bob@example.com";
    await current.provider.saveTestSuite(makeSuite({ id: "bob" }));
    reloadUserStores();
    await settle();
    expect(heads(store).map(([id]) => id)).toEqual(["bob"]);
    expect(store.testSuiteStore("alice").get()).toBeNull();
  });
});

describe("execution runs", () => {
  test("saving puts the run first; soft delete, restore and archive copy the cached run and save it", async () => {
    const provider = current.provider;
    await provider.saveExecutionRun(makeRun({ id: "a" }));
    await provider.saveExecutionRun(makeRun({ id: "b", suiteId: "other" }));
    const store = await import("./execution-runs-store");
    await store.executionRunsStore.ensureLoaded();
    expect(store.getExecutionRunsSnapshot().executionRuns.map((r) => r.id)).toEqual(["b", "a"]);

    store.softDeleteExecutionRun("a");
    store.setExecutionRunArchived("b", true);
    const [first, second] = store.getExecutionRunsSnapshot().executionRuns;
    expect([first.id, second.id]).toEqual(["b", "a"]);
    expect(first.archivedAt).not.toBeNull();
    expect(second.deletedAt).not.toBeNull();
    expect(store.runsForSuite("suite-1").map((r) => r.id)).toEqual(["a"]);

    store.restoreExecutionRun("a");
    store.setExecutionRunArchived("b", false);
    await settle();
    expect((await provider.listExecutionRuns()).map((r) => [r.id, r.deletedAt, r.archivedAt])).toEqual([
      ["b", null, null],
      ["a", null, null],
    ]);
  });

  test("the summaries show every change at once; one made while only they are read reads the runs whole first", async () => {
    const provider = current.provider;
    const entry: TestCaseExecution = {
      testCaseId: "TC-001",
      result: "fail",
      actualResult: "",
      defectRef: "",
      notes: "kept",
      stepResults: [],
      evidenceIds: [],
      executedAt: "2026-01-01T11:00:00.000Z",
    };
    await provider.saveExecutionRun(makeRun({ id: "a", results: { "TC-001": entry } }));
    const store = await import("./execution-runs-store");
    await store.executionRunSummariesStore.ensureLoaded();
    expect(store.executionRunsStore.getState().status).toBe("loading");
    const summary = () => store.getExecutionRunSummariesSnapshot().summaries.find((run) => run.id === "a");
    expect(summary()?.results["TC-001"]).toEqual({ result: "fail", executedAt: entry.executedAt });

    expect(await store.setExecutionRunArchived("a", true)).toBe(true);
    expect(summary()?.archivedAt).not.toBeNull();
    // The whole record was changed, not its summary: the notes are still there.
    const [stored] = await provider.listExecutionRuns();
    expect([stored.archivedAt !== null, stored.results["TC-001"].notes]).toEqual([true, "kept"]);

    store.saveExecutionRun(makeRun({ id: "b" }));
    expect(store.getExecutionRunSummariesSnapshot().summaries.map((run) => run.id)).toEqual(["b", "a"]);
    store.removeExecutionRun("a");
    expect(store.getExecutionRunSummariesSnapshot().summaries.map((run) => run.id)).toEqual(["b"]);
    await settle();
    expect((await provider.listExecutionRuns()).map((run) => run.id)).toEqual(["b"]);
  });

  test("soft delete of a run that is not cached does nothing at all", async () => {
    const store = await import("./execution-runs-store");
    await store.executionRunsStore.ensureLoaded();
    const before = store.getExecutionRunsSnapshot();
    store.softDeleteExecutionRun("missing");
    await settle();
    expect(store.getExecutionRunsSnapshot()).toBe(before);
    expect(writes("execution_runs")).toEqual([]);
  });
});

describe("evidence", () => {
  test("items and cases are saved first in their lists, replacing the same id, and removed", async () => {
    const store = await import("./evidence-store");
    await store.evidenceStore.ensureLoaded();
    store.saveEvidenceCase(makeEvidenceCase({ id: "c1" }));
    store.saveEvidenceCase(makeEvidenceCase({ id: "c2" }));
    store.saveEvidenceCase(makeEvidenceCase({ id: "c1", name: "Renamed" }));
    store.saveEvidenceItem(makeEvidenceItem({ id: "i1" }));
    store.removeEvidenceCase("c2");
    const view = store.getEvidenceSnapshot();
    expect(view.evidenceCases.map((c) => [c.id, c.name])).toEqual([["c1", "Renamed"]]);
    expect(view.evidenceItems.map((i) => i.id)).toEqual(["i1"]);
    await settle();
    expect((await current.provider.listEvidenceCases()).map((c) => c.name)).toEqual(["Renamed"]);
  });
});

describe("a change of user", () => {
  test("reloads every store with the new user's records", async () => {
    const stores = await Promise.all([
      import("./test-suites-store"),
      import("./execution-runs-store"),
      import("./evidence-store"),
      import("./knowledge-store"),
    ]);
    const { reloadUserStores } = await import("./reload-user-stores");
    const { activityStore } = await import("./activity-store");
    await stores[0].testSuitesStore.ensureLoaded();
    await stores[1].executionRunsStore.ensureLoaded();
    await stores[2].evidenceStore.ensureLoaded();
    await stores[3].knowledgeStore.ensureLoaded();
    await activityStore.ensureLoaded();

    user = "bob@example.com";
    const p = current.provider;
    await p.saveTestSuite(makeSuite({ id: "bob-suite" }));
    await p.saveExecutionRun(makeRun({ id: "bob-run" }));
    await p.saveEvidenceItem(makeEvidenceItem({ id: "bob-item" }));
    await p.saveKnowledgeArticle(makeArticle({ id: "bob-article" }));
    await p.logActivity("Generated \"Bob\"", undefined, "bob-entry");
    reloadUserStores();
    await settle();

    expect(stores[0].getTestSuitesSnapshot().testSuites.map((s) => s.id)).toEqual(["bob-suite"]);
    expect(stores[1].getExecutionRunsSnapshot().executionRuns.map((r) => r.id)).toEqual(["bob-run"]);
    expect(stores[2].getEvidenceSnapshot().evidenceItems.map((i) => i.id)).toEqual(["bob-item"]);
    expect(stores[3].getKnowledgeSnapshot().articles.map((a) => a.id)).toEqual(["bob-article"]);
    expect(activityStore.get()?.entries.map((e) => e.id)).toEqual(["bob-entry"]);
  });
});
