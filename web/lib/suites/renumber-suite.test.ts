// @vitest-environment happy-dom
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { rewriteTraceability } from "@/lib/generation/ids";
import type { StorageProvider } from "@/lib/storage";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { TestCaseExecution } from "@/lib/types/execution";
import { moveTestCase } from "./case-edits";
import { makeCases, withAnalysis } from "./test-fixtures";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
vi.mock("@/lib/toast", () => ({ toast: { error: vi.fn() } }));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  current.provider = host.provider();
});
afterEach(() => host.remove());

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

const passed = (testCaseId: string, notes: string): TestCaseExecution => ({
  testCaseId,
  result: "pass",
  actualResult: "",
  defectRef: "",
  notes,
  stepResults: [],
  evidenceIds: [],
  executedAt: null,
});

test.each([
  { description: "with the suite opened and the runs loaded", view: "opened", loadRunsFirst: true },
  { description: "with every suite and the runs loaded", view: "list", loadRunsFirst: true },
  { description: "before the suite or its runs were read", view: "none", loadRunsFirst: false },
] as const)("dragging TC-001 onto TC-003 renumbers the suite, its traceability and its stored runs in one go, $description", async ({ view, loadRunsFirst }) => {
  const suite = withAnalysis(makeSuite({ testCases: makeCases(5) }), [{ acceptanceCriterion: "AC1", testCaseIds: ["TC-001", "TC-004", "TC-404"] }]);
  await current.provider.saveTestSuite(suite);
  await current.provider.saveExecutionRun(
    makeRun({ id: "run-1", results: { "TC-001": passed("TC-001", "was first"), "TC-003": passed("TC-003", "was third") } }),
  );
  await current.provider.saveExecutionRun(makeRun({ id: "other", suiteId: "suite-2", results: { "TC-001": passed("TC-001", "other suite") } }));

  const suites = await import("@/lib/stores/test-suites-store");
  const runs = await import("@/lib/stores/execution-runs-store");
  const { renumberSuite } = await import("./renumber-suite");
  const { heldTestSuite } = await import("@/lib/stores/test-suites-store");
  if (view === "opened") await suites.testSuiteStore("suite-1").ensureLoaded();
  if (view === "list") await suites.testSuitesStore.ensureLoaded();
  if (loadRunsFirst) await runs.executionRunsStore.ensureLoaded();

  const applied = await renumberSuite("suite-1", (latest) => {
    const moved = moveTestCase(latest.testCases, 0, 2)!;
    const analysis = { ...latest.analysis!, traceability: rewriteTraceability(latest.analysis!.traceability, moved.idMap) };
    return { suite: { ...latest, testCases: moved.testCases, analysis }, idMap: moved.idMap };
  });
  expect(applied).toBe(true);
  await settle();

  const [stored] = await current.provider.listTestSuites();
  expect(stored.testCases.map((testCase) => [testCase.id, testCase.title])).toEqual([
    ["TC-001", "Case TC-002"],
    ["TC-002", "Case TC-003"],
    ["TC-003", "Case TC-001"],
    ["TC-004", "Case TC-004"],
    ["TC-005", "Case TC-005"],
  ]);
  expect(stored.analysis?.traceability).toEqual([{ acceptanceCriterion: "AC1", testCaseIds: ["TC-003", "TC-004", "TC-404"] }]);

  const storedRuns = await current.provider.listExecutionRuns();
  const mine = storedRuns.find((run) => run.id === "run-1")!;
  expect(mine.results).toEqual({ "TC-003": passed("TC-003", "was first"), "TC-002": passed("TC-002", "was third") });
  expect(storedRuns.find((run) => run.id === "other")!.results).toEqual({ "TC-001": passed("TC-001", "other suite") });
  // The cached copies show the same.
  expect(runs.runsForSuite("suite-1")[0].results).toEqual(mine.results);
  expect(heldTestSuite("suite-1")?.testCases[2].title).toBe("Case TC-001");
});

test("a change that finds nothing to do leaves suite and runs alone", async () => {
  await current.provider.saveTestSuite(makeSuite({ testCases: makeCases(2) }));
  const suites = await import("@/lib/stores/test-suites-store");
  const { renumberSuite } = await import("./renumber-suite");
  await suites.testSuiteStore("suite-1").ensureLoaded();
  const before = host.statements.length;
  expect(await renumberSuite("suite-1", () => null)).toBe(false);
  await settle();
  expect(host.statements.slice(before).filter((s) => /^(INSERT|UPDATE|DELETE)/.test(s.query))).toEqual([]);
});
