// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { SuiteAnalysis, TestCase, TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import type { StorageProvider } from "@/lib/storage";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { settle } from "@/lib/testing/settle";

const state = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider, query: "" }));
const logActivity = vi.hoisted(() => vi.fn());
const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock("next/navigation", () => ({ useSearchParams: () => new URLSearchParams(state.query) }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => state.provider }));
vi.mock("@/lib/toast", () => ({ toast: toasts }));
const coverageRequest = vi.hoisted(() => vi.fn());
vi.mock("@/lib/generation/workflow", () => ({ generateAdditionalCategoryCoverage: coverageRequest }));
vi.mock("@/lib/settings/use-settings", () => ({ useSettings: () => ({ settings: DEFAULT_SETTINGS, loaded: true }) }));

const testCase = (id: string, title: string, fields: Partial<TestCase> = {}): TestCase => ({
  id,
  title,
  objective: `Objective of ${title}`,
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category: "Functional",
  priority: "Medium",
  severity: "Minor",
  preconditions: "",
  testData: "",
  steps: ["Open the cart"],
  expectedResults: "It works",
  automationCandidate: false,
  notes: "",
  ...fields,
});

const CASES = [
  testCase("TC-2", "Refund <b>twice</b>", { category: "Negative" }),
  testCase("TC-10", "Pay by card (visa)", { priority: "High" }),
  testCase("TC-1", "Cancel order"),
];

const ANALYSIS: SuiteAnalysis = {
  summary: { featureName: "Checkout", objective: "Buy things", primaryActors: ["Shopper"], affectedModules: ["Cart"], mainWorkflow: "Pay" },
  businessRules: ["Cards only"],
  gaps: [],
  risks: [],
  scenarios: [],
  traceability: [{ acceptanceCriterion: "Pays", testCaseIds: ["TC-2", "TC-99"] }],
};

async function showSuite(
  suite: TestSuite | null,
  query = `id=${suite?.id ?? "missing"}`,
  buildTestPlanPdf?: (suite: TestSuite) => Promise<Blob>,
) {
  vi.resetModules();
  if (suite) await state.provider.saveTestSuite(suite);
  host.statements.length = 0;
  state.query = query;
  const { ResultsPage } = await import("./results-page");
  render(<ResultsPage buildTestPlanPdf={buildTestPlanPdf} />);
  await waitFor(() => expect(screen.queryByRole("status", { busy: true }) ?? document.querySelector("[aria-busy]")).toBeNull());
}

const tableRows = () =>
  within(screen.getByRole("table"))
    .getAllByRole("row")
    .slice(1)
    .filter((row) => row.id.startsWith("test-case-row-"))
    .map((row) => row.id.replace("test-case-row-", ""));

let host: SqliteHost;
beforeEach(async () => {
  host = await startSqliteHost();
  state.provider = host.provider();
  logActivity.mockClear();
  toasts.success.mockClear();
  toasts.error.mockClear();
});
afterEach(() => host.remove());

// The statement that reads every suite of the user whole.
const wholeListReads = () => host.statements.filter(({ query }) => query.startsWith("SELECT data FROM test_suites WHERE user_email")).length;

describe("the test plan page", () => {
  test.each([
    { what: "an unknown id", suite: makeSuite({ id: "s-1" }), query: "id=s-2" },
    { what: "no id at all", suite: makeSuite({ id: "s-1" }), query: "" },
    { what: "a suite in the recycle bin", suite: makeSuite({ id: "s-1", deletedAt: "2026-01-02T00:00:00.000Z" }), query: "id=s-1" },
  ])("shows the not-found notice for $what", async ({ suite, query }) => {
    await showSuite(suite, query);
    expect(await screen.findByRole("heading", { name: "Test suite not found" })).toBeTruthy();
    expect(screen.getByRole("link", { name: "Back to Dashboard" }).getAttribute("href")).toBe("/");
    expect(screen.getByRole("link", { name: "Generate Test Cases" }).getAttribute("href")).toBe("/generate");
  });

  test("a failed load shows the failure with a Retry that shows the suite", async () => {
    vi.spyOn(state.provider, "getTestSuite").mockRejectedValueOnce(
      new Error("A row of test_suites does not hold a valid record: testCases: expected array, received string"),
    );
    const suite = makeSuite({ testCases: CASES });
    await showSuite(suite);
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Couldn't load this test suite.");
    expect(alert.textContent).toContain("A row of test_suites does not hold a valid record");
    await userEvent.setup().click(within(alert).getByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("heading", { name: "Checkout" })).toBeTruthy();
  });

  test("reads only its own suite, also when its cases are edited, never every suite whole", async () => {
    await state.provider.saveTestSuite(makeSuite({ id: "other", featureName: "Other", testCases: CASES }));
    await showSuite(makeSuite({ testCases: CASES }));
    const row = document.getElementById("test-case-row-TC-1")!;
    await userEvent.click(within(row).getByRole("button", { name: "Row actions" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Duplicate" }));
    await waitFor(() => expect(tableRows()).toHaveLength(4));
    await settle();
    expect((await state.provider.getTestSuite("suite-1"))?.testCases).toHaveLength(4);
    expect(wholeListReads()).toBe(0);
  });

  test("opened from a page that holds every suite whole, it reads nothing more", async () => {
    await state.provider.saveTestSuite(makeSuite({ testCases: CASES }));
    vi.resetModules();
    await (await import("@/lib/stores/test-suites-store")).testSuitesStore.ensureLoaded();
    host.statements.length = 0;
    state.query = "id=suite-1";
    const { ResultsPage } = await import("./results-page");
    render(<ResultsPage />);
    expect(await screen.findByRole("heading", { name: "Checkout" })).toBeTruthy();
    expect(host.statements.filter(({ query }) => query.includes("FROM test_suites"))).toEqual([]);
  });

  test("a suite without analysis shows the overview and the test cases without tabs", async () => {
    await showSuite(makeSuite({ testCases: CASES, generationDurationMs: 65_000 }));
    expect(await screen.findByRole("heading", { name: "Checkout" })).toBeTruthy();
    expect(screen.queryByRole("tablist")).toBeNull();
    expect(screen.getByRole("region", { name: "Generation Overview" })).toBeTruthy();
    expect(screen.getByRole("region", { name: "Detailed Test Cases" })).toBeTruthy();
    expect(screen.getByText(/^Payments · Generated .+ · via Anthropic · took 1m 5s · 3 test cases$/)).toBeTruthy();
  });

  test("with an empty traceability the coverage tile reads 0% in the destructive tone", async () => {
    await showSuite(makeSuite({ testCases: CASES, analysis: { ...ANALYSIS, traceability: [] } }));
    const tile = (await screen.findByText("acceptance criteria covered")).closest("button")!;
    expect(within(tile).getByText("0%")).toBeTruthy();
    expect(tile.getAttribute("data-tone")).toBe("destructive");
    await userEvent.click(tile);
    expect(await screen.findByText("No traceability has been generated yet.")).toBeTruthy();
  });

  test("a traceability id opens its row on the Test Cases tab; an unknown id only switches the tab", async () => {
    await showSuite(makeSuite({ testCases: CASES, analysis: ANALYSIS }));
    await userEvent.click(await screen.findByRole("tab", { name: /Coverage/ }));
    await userEvent.click(screen.getByRole("button", { name: "TC-2" }));
    expect(await screen.findByText("Objective of Refund <b>twice</b>")).toBeTruthy();
    expect(document.getElementById("test-case-row-TC-2")?.getAttribute("aria-expanded")).toBe("true");

    await userEvent.click(screen.getByRole("tab", { name: /Coverage/ }));
    await userEvent.click(screen.getByRole("button", { name: "TC-99" }));
    await screen.findByRole("region", { name: "Detailed Test Cases" });
    expect(tableRows()).toEqual(["TC-2", "TC-10", "TC-1"]);
    const expanded = [...document.querySelectorAll('tr[aria-expanded="true"]')].map((row) => row.id);
    expect(expanded).toEqual(["test-case-row-TC-2"]);
  });

  test("a traceability id hidden by the filters resets them", async () => {
    await showSuite(makeSuite({ testCases: CASES, analysis: ANALYSIS }));
    await userEvent.click(await screen.findByRole("tab", { name: /Test Cases/ }));
    await userEvent.click(screen.getByRole("button", { name: /High Priority/ }));
    expect(tableRows()).toEqual(["TC-10"]);
    await userEvent.click(screen.getByRole("tab", { name: /Coverage/ }));
    await userEvent.click(screen.getByRole("button", { name: "TC-2" }));
    await waitFor(() => expect(tableRows()).toEqual(["TC-2", "TC-10", "TC-1"]));
  });
});

describe("header and banner actions", () => {
  test("Edit module saves the trimmed module and refuses a blank one", async () => {
    await showSuite(makeSuite({ testCases: CASES }));
    await userEvent.click(await screen.findByRole("button", { name: "Edit module" }));
    const field = screen.getByRole("textbox", { name: "Module" });
    expect((field as HTMLInputElement).value).toBe("Payments");
    await userEvent.clear(field);
    await userEvent.type(field, "   ");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(field, " Billing ");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText(/^Billing · Generated/)).toBeTruthy();
    expect(logActivity).not.toHaveBeenCalled();
  });

  test("Export Test Plan waits for a report builder, then opens the preview of this suite", async () => {
    await showSuite(makeSuite({ testCases: CASES }));
    expect((await screen.findByRole("button", { name: "Export Test Plan" }) as HTMLButtonElement).disabled).toBe(true);

    cleanup();
    const build = vi.fn(() => new Promise<Blob>(() => {}));
    await showSuite(makeSuite({ testCases: CASES }), "id=suite-1", build);
    await userEvent.click(await screen.findByRole("button", { name: "Export Test Plan" }));
    expect(await screen.findByRole("heading", { name: "Test Plan Preview — Checkout" })).toBeTruthy();
    expect(build).toHaveBeenCalledWith(expect.objectContaining({ id: "suite-1" }));
  });

  test("Add missing coverage is busy while the model works and enabled again after a failure", async () => {
    let fail!: (error: Error) => void;
    coverageRequest.mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    const input = { ...makeSuite().input, testingCategories: ["Functional", "Security", "API"] as TestCase["category"][] };
    await showSuite(makeSuite({ testCases: CASES, input, analysis: ANALYSIS }));

    expect(await screen.findByText("Missing coverage in 2 requested categories")).toBeTruthy();
    expect(screen.getByText("Security, API were requested at generation but have no test cases yet.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Add missing coverage" }));
    const busy = screen.getByRole("button", { name: "Generating..." }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect(coverageRequest).toHaveBeenCalledWith(expect.objectContaining({ id: "suite-1" }), ["Security", "API"], DEFAULT_SETTINGS);

    fail(new Error("Model unavailable"));
    expect(await screen.findByRole("button", { name: "Add missing coverage" })).toBeTruthy();
    expect(toasts.error).toHaveBeenCalledWith("Model unavailable");
  });
});

describe("the test-case table", () => {
  async function showTable() {
    await showSuite(makeSuite({ testCases: CASES }));
    await screen.findByRole("region", { name: "Detailed Test Cases" });
  }

  test("the ID heading sorts naturally, then descending, then back to the suite's order", async () => {
    await showTable();
    const heading = screen.getByRole("button", { name: "ID" });
    await userEvent.click(heading);
    expect(tableRows()).toEqual(["TC-1", "TC-2", "TC-10"]);
    await userEvent.click(heading);
    expect(tableRows()).toEqual(["TC-10", "TC-2", "TC-1"]);
    await userEvent.click(heading);
    expect(tableRows()).toEqual(["TC-2", "TC-10", "TC-1"]);
  });

  test("search text with pattern characters is marked literally and titles stay text", async () => {
    await showTable();
    await userEvent.type(screen.getByRole("textbox", { name: "Search test cases" }), "(visa)");
    expect(tableRows()).toEqual(["TC-10"]);
    expect([...document.querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["(visa)"]);
    expect(screen.getByText("1 of 3 test cases")).toBeTruthy();

    await userEvent.clear(screen.getByRole("textbox", { name: "Search test cases" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Search test cases" }), "<b>");
    expect(document.querySelector("#test-case-row-TC-2 b")).toBeNull();
    expect([...document.querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(["<b>"]);
  });

  test("Duplicate inserts a copy after the row with the next id and logs it", async () => {
    await showTable();
    const row = document.getElementById("test-case-row-TC-2")!;
    await userEvent.click(within(row).getByRole("button", { name: "Row actions" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Duplicate" }));
    await waitFor(() => expect(tableRows()).toEqual(["TC-2", "TC-011", "TC-10", "TC-1"]));
    expect(screen.getByText("Refund <b>twice</b> (Copy)")).toBeTruthy();
    expect(toasts.success).toHaveBeenCalledWith("Test case duplicated.");
    expect(logActivity).toHaveBeenCalledWith("Added Test Case TC-011");
  });

  test("Delete asks first, then removes the case and logs it", async () => {
    await showTable();
    const row = document.getElementById("test-case-row-TC-1")!;
    await userEvent.click(within(row).getByRole("button", { name: "Row actions" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Delete" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText('"Cancel order" (TC-1) will be permanently removed from this suite.')).toBeTruthy();
    expect(logActivity).not.toHaveBeenCalled();
    await userEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(tableRows()).toEqual(["TC-2", "TC-10"]));
    expect(toasts.success).toHaveBeenCalledWith("Test case deleted.");
    expect(logActivity).toHaveBeenCalledWith("Deleted Test Case TC-1");
  });

  async function openRowAction(id: string, action: string) {
    const row = document.getElementById(`test-case-row-${id}`)!;
    await userEvent.click(within(row).getByRole("button", { name: "Row actions" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: action }));
    return screen.findByRole("dialog");
  }

  test("Edit replaces the case in place and logs its id", async () => {
    await showTable();
    const dialog = await openRowAction("TC-10", "Edit");
    expect(within(dialog).getByRole("heading", { name: "Edit Test Case" })).toBeTruthy();
    const title = within(dialog).getByRole("textbox", { name: /Title/ });
    await userEvent.clear(title);
    await userEvent.type(title, "Pay by card twice");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save Changes" }));

    await waitFor(() => expect(screen.getByText("Pay by card twice")).toBeTruthy());
    expect(tableRows()).toEqual(["TC-2", "TC-10", "TC-1"]);
    expect(toasts.success).toHaveBeenCalledWith("Test case updated.");
    expect(logActivity).toHaveBeenCalledWith("Updated Test Case TC-10");
  });

  test("Insert row below adds the new case right after the row", async () => {
    await showTable();
    const dialog = await openRowAction("TC-2", "Insert row below");
    expect(within(dialog).getByText("Manually add a test case to this suite.")).toBeTruthy();
    await userEvent.type(within(dialog).getByRole("textbox", { name: /Title/ }), "Partial refund");
    await userEvent.type(within(dialog).getByRole("textbox", { name: /Objective/ }), "Refund part");
    await userEvent.type(within(dialog).getByRole("textbox", { name: /Steps/ }), "Refund 5");
    await userEvent.type(within(dialog).getByRole("textbox", { name: /Expected Results/ }), "Refunded");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add Test Case" }));

    await waitFor(() => expect(tableRows()).toEqual(["TC-2", "TC-011", "TC-10", "TC-1"]));
    expect(toasts.success).toHaveBeenCalledWith("Test case added.");
    expect(logActivity).toHaveBeenCalledWith("Added Test Case TC-011");
  });

  test("a distribution row toggles its filter and shows a removable chip", async () => {
    await showTable();
    await userEvent.click(screen.getByRole("button", { name: /^Negative\s*1$/ }));
    expect(tableRows()).toEqual(["TC-2"]);
    await userEvent.click(screen.getByRole("button", { name: "Remove filter: Category: Negative" }));
    expect(tableRows()).toEqual(["TC-2", "TC-10", "TC-1"]);
  });
});
