// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { MergedCoverage } from "@/lib/generation/merge";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import type { StorageProvider } from "@/lib/storage";
import { makeRun, makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import type { TestCaseExecution } from "@/lib/types/execution";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("@/lib/toast", () => ({ toast: toasts }));

const testCase = (id: string, title: string, category: TestCase["category"] = "Functional"): TestCase => ({
  id,
  title,
  objective: "o",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category,
  priority: "Medium",
  severity: "Minor",
  preconditions: "",
  testData: "",
  steps: ["step"],
  expectedResults: "done",
  automationCandidate: false,
  notes: "",
});

const result = (testCaseId: string, value: TestCaseExecution["result"]): TestCaseExecution => ({
  testCaseId,
  result: value,
  actualResult: "",
  defectRef: "",
  notes: "",
  stepResults: [],
  evidenceIds: [],
  executedAt: null,
});

// Stored ids that a merge renumbers: the runs hold results under the old ones.
const SUITE: TestSuite = makeSuite({
  input: { ...makeSuite().input, testingCategories: ["Functional", "Security"] },
  testCases: [testCase("TC-7", "Pay"), testCase("TC-3", "Refund")],
  analysis: {
    summary: { featureName: "Checkout", objective: "", primaryActors: [], affectedModules: [], mainWorkflow: "" },
    businessRules: [],
    gaps: [],
    risks: [],
    scenarios: [],
    traceability: [{ acceptanceCriterion: "AC", testCaseIds: ["TC-7"] }],
  },
});

const MERGED: MergedCoverage = {
  testCases: [testCase("TC-001", "Pay"), testCase("TC-002", "Refund"), testCase("TC-003", "Injection", "Security")],
  scenarios: [{ title: "Attack", description: "", category: "Security" }],
  traceability: [{ acceptanceCriterion: "AC", testCaseIds: ["TC-001", "TC-003"] }],
  idMap: new Map([
    ["TC-7", "TC-001"],
    ["TC-3", "TC-002"],
  ]),
};

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  toasts.success.mockClear();
  toasts.error.mockClear();
  host = await startSqliteHost();
  current.provider = host.provider({ userKey: () => "local-guest", now: tickingClock() });
  await current.provider.saveTestSuite(SUITE);
  await current.provider.saveExecutionRun(
    makeRun({ results: { "TC-7": result("TC-7", "pass"), "TC-3": result("TC-3", "fail") } }),
  );
});
afterEach(() => host.remove());

async function settle() {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
}

// The Suites page holds every suite; the test plan page only the suite it opened.
type HeldBy = "the list" | "the suite opened by id";

async function loadStores(heldBy: HeldBy = "the list") {
  const suites = await import("@/lib/stores/test-suites-store");
  await (heldBy === "the list" ? suites.testSuitesStore : suites.testSuiteStore(SUITE.id)).ensureLoaded();
  const { addMissingCoverage, CASES_CHANGED_TEXT, NOTHING_FOR_CATEGORIES_TEXT } = await import("./add-missing-coverage");
  return { suites, addMissingCoverage, CASES_CHANGED_TEXT, NOTHING_FOR_CATEGORIES_TEXT };
}

const messages = async () => (await current.provider.listActivity()).entries.map((entry) => entry.message);
const storedSuite = async () => (await current.provider.listTestSuites())[0];
const storedResults = async () => (await current.provider.listExecutionRuns())[0].results;

describe("adding missing coverage", () => {
  test.each<HeldBy>(["the list", "the suite opened by id"])("held by %s: writes the merged cases into the suite and moves the stored run results to the new ids", async (heldBy) => {
    const { addMissingCoverage } = await loadStores(heldBy);
    await addMissingCoverage(SUITE, ["Security"], DEFAULT_SETTINGS, async () => MERGED);
    await settle();

    const suite = await storedSuite();
    expect(suite.testCases.map((c) => c.id)).toEqual(["TC-001", "TC-002", "TC-003"]);
    expect(suite.analysis?.scenarios).toEqual(MERGED.scenarios);
    expect(suite.analysis?.traceability).toEqual(MERGED.traceability);
    const results = await storedResults();
    expect(Object.keys(results).sort()).toEqual(["TC-001", "TC-002"]);
    expect(results["TC-001"]).toMatchObject({ testCaseId: "TC-001", result: "pass" });
    expect(results["TC-002"]).toMatchObject({ testCaseId: "TC-002", result: "fail" });
    expect(await messages()).toEqual(['Added 1 test case to "Checkout"']);
    expect(toasts.success).toHaveBeenCalledWith("Added 1 test case for Security.");
  });

  test("drops the answer when the cases were edited while the model worked", async () => {
    const { suites, addMissingCoverage, CASES_CHANGED_TEXT } = await loadStores();
    let answer!: (value: MergedCoverage) => void;
    const running = addMissingCoverage(SUITE, ["Security"], DEFAULT_SETTINGS, () => new Promise((resolve) => (answer = resolve)));
    suites.updateTestSuite(SUITE.id, (suite) => ({
      ...suite,
      testCases: suite.testCases.map((c) => (c.id === "TC-3" ? { ...c, title: "Refund twice" } : c)),
    }));
    answer(MERGED);
    await running;
    await settle();

    const suite = await storedSuite();
    expect(suite.testCases.map((c) => [c.id, c.title])).toEqual([
      ["TC-7", "Pay"],
      ["TC-3", "Refund twice"],
    ]);
    expect(Object.keys(await storedResults()).sort()).toEqual(["TC-3", "TC-7"]);
    expect(toasts.error).toHaveBeenCalledWith(CASES_CHANGED_TEXT);
    expect(toasts.success).not.toHaveBeenCalled();
    expect(await messages()).toEqual([]);
  });

  test.each([
    { what: "nothing new", cases: MERGED.testCases.slice(0, 2), logged: 'Added 0 test cases to "Checkout"' },
    {
      what: "only a case of another category",
      cases: [...MERGED.testCases.slice(0, 2), testCase("TC-003", "Pay twice", "Functional")],
      logged: 'Added 1 test case to "Checkout"',
    },
  ])("an answer with $what for the requested categories logs what was added and says none covers them", async ({ cases, logged }) => {
    const { addMissingCoverage, NOTHING_FOR_CATEGORIES_TEXT } = await loadStores();
    await addMissingCoverage(SUITE, ["Security"], DEFAULT_SETTINGS, async () => ({ ...MERGED, testCases: cases }));
    await settle();

    expect(await messages()).toEqual([logged]);
    expect(toasts.success).toHaveBeenCalledTimes(1);
    expect(toasts.success).toHaveBeenCalledWith(NOTHING_FOR_CATEGORIES_TEXT);
  });

  test.each([
    { what: "the failure's own message", error: new Error("Rate limited"), shown: "Rate limited" },
    { what: "the fixed text when it has none", error: new Error(""), shown: "Failed to generate additional test cases." },
  ])("a failed request shows $what and changes nothing", async ({ error, shown }) => {
    const { addMissingCoverage } = await loadStores();
    await addMissingCoverage(SUITE, ["Security"], DEFAULT_SETTINGS, async () => {
      throw error;
    });
    await settle();

    expect(toasts.error).toHaveBeenCalledWith(shown);
    expect((await storedSuite()).testCases).toEqual(SUITE.testCases);
    expect(await messages()).toEqual([]);
  });
});
