// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { TooltipProvider } from "@/components/ui/tooltip";
import type { TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import type { StorageProvider } from "@/lib/storage";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { makeCase, makeCases } from "@/lib/suites/test-fixtures";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  push: vi.fn(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
  cover: vi.fn(),
  review: vi.fn(),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }), usePathname: () => "/suites" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/settings", () => ({ useSettings: () => ({ settings: DEFAULT_SETTINGS, loaded: true }) }));
vi.mock("@/lib/generation", () => ({ generateAdditionalCategoryCoverage: mocks.cover, reviewTestCaseAccuracy: mocks.review }));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  mocks.provider = host.provider();
});
afterEach(() => {
  host.remove();
  vi.clearAllMocks();
});

async function renderWith(suites: TestSuite[]) {
  for (const suite of [...suites].reverse()) await mocks.provider.saveTestSuite(suite);
  const { SuitesWorkspace } = await import("./suites-workspace");
  render(
    <TooltipProvider>
      <SuitesWorkspace />
    </TooltipProvider>,
  );
  await screen.findByRole("heading", { name: "Test Suites" });
  return userEvent.setup();
}

const suiteRow = (name: string) =>
  [...screen.getByRole("list", { name: "Test suites" }).querySelectorAll<HTMLElement>("li[data-suite-id]")].find(
    (row) => row.querySelector("p")?.textContent === name,
  )!;

// A plain click opens the suite, which is read by id.
async function openSuite(name: string) {
  fireEvent.click(suiteRow(name));
  await screen.findByRole("heading", { name, level: 2 });
}

async function activity() {
  return (await mocks.provider.listActivity()).entries.map((entry) => entry.message);
}

const named = (id: string, featureName: string, createdAt: string, extra: Partial<TestSuite> = {}) =>
  makeSuite({ id, featureName, createdAt, testCases: makeCases(2), ...extra });

describe("suite list", () => {
  test("deleting selected suites moves only those the search shows, with one entry and one toast", async () => {
    const user = await renderWith([
      named("s1", "Checkout", "2026-01-03T00:00:00.000Z"),
      named("s2", "Cart", "2026-01-02T00:00:00.000Z"),
      named("s3", "Login", "2026-01-01T00:00:00.000Z"),
    ]);
    fireEvent.click(suiteRow("Checkout"), { ctrlKey: true });
    fireEvent.click(suiteRow("Login"), { shiftKey: true });
    expect(screen.getByText("3 selected")).toBeTruthy();

    await user.type(screen.getByRole("textbox", { name: "Search suites" }), "c");
    expect(screen.getByText("2 selected")).toBeTruthy();
    await user.click(within(screen.getByRole("toolbar", { name: "Selected test suites" })).getByRole("button", { name: /Delete/ }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete 2 test suites?")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await settle();

    const stored = await mocks.provider.listTestSuites();
    expect(stored.filter((suite) => suite.deletedAt).map((suite) => suite.id).sort()).toEqual(["s1", "s2"]);
    expect(stored.find((suite) => suite.id === "s3")?.deletedAt ?? null).toBeNull();
    expect(mocks.toast.success).toHaveBeenCalledWith("Moved 2 test suites to Recycle Bin.");
    expect(await activity()).toEqual(["Moved 2 test suites to Recycle Bin"]);
  });

  test("a running generation shows as the first row instead of the empty state", async () => {
    const { generateSessionStore } = await import("@/lib/stores/generate-session-store");
    const { EMPTY_GENERATE_FORM } = await import("@/lib/generation/types");
    act(() => {
      generateSessionStore.setForm({ ...EMPTY_GENERATE_FORM, featureName: "  ", module: " Billing " });
      generateSessionStore.startGenerating();
    });
    try {
      await renderWith([]);
      const row = document.querySelector<HTMLElement>("[data-slot=generating-suite-row]")!;
      expect(within(row).getByText("Untitled feature")).toBeTruthy();
      expect(within(row).getByText("Billing · Generating...")).toBeTruthy();
      expect(screen.queryByText("No test suites yet")).toBeNull();
      act(() => generateSessionStore.stopGenerating());
      expect(screen.getByText("No test suites yet")).toBeTruthy();
    } finally {
      act(() => generateSessionStore.stopGenerating());
    }
  });

  test("a new blank suite is saved, logged and opened", async () => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    await user.click(screen.getByRole("button", { name: "New Suite" }));
    const dialog = await screen.findByRole("dialog");
    const create = within(dialog).getByRole("button", { name: "Create" }) as HTMLButtonElement;
    expect(create.disabled).toBe(true);
    await user.type(within(dialog).getByLabelText("Feature name"), "  Search ");
    await user.click(create);
    await settle();
    expect(screen.getByRole("heading", { name: "Search" })).toBeTruthy();
    expect(screen.getByText("General · 0 test cases")).toBeTruthy();
    const [saved] = await mocks.provider.listTestSuites();
    expect(saved).toMatchObject({ featureName: "Search", module: "General", provider: "anthropic", testCases: [] });
    expect(await activity()).toEqual(['Created Test Suite "Search"']);
  });

  test.each([
    { description: "a JSON list", text: JSON.stringify([named("x", "X", "2026-01-01T00:00:00.000Z")]) },
    { description: "an object without testCases", text: JSON.stringify({ featureName: "X" }) },
    { description: "text that is not JSON", text: "{" },
  ])("importing $description saves nothing and shows the import error", async ({ text }) => {
    await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    const input = screen.getByLabelText("Import test suite file") as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File([text], "suite.json", { type: "application/json" })] } });
    await settle();
    expect(mocks.toast.error).toHaveBeenCalledWith("Couldn't import that file. It doesn't look like a Test Suite JSON export.");
    expect((await mocks.provider.listTestSuites()).map((suite) => suite.id)).toEqual(["s1"]);
  });

  test("importing an export saves it under a new id without opening it", async () => {
    await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    const file = new File([JSON.stringify(named("s1", "Checkout", "2026-01-03T00:00:00.000Z", { featureName: "Imported" }))], "s.json");
    fireEvent.change(screen.getByLabelText("Import test suite file"), { target: { files: [file] } });
    await settle();
    const stored = await mocks.provider.listTestSuites();
    expect(stored).toHaveLength(2);
    expect(stored.find((suite) => suite.featureName === "Imported")?.id).not.toBe("s1");
    expect(mocks.toast.success).toHaveBeenCalledWith('Imported "Imported".');
    expect(screen.getByText("Select a suite to view its test cases.")).toBeTruthy();
  });
});

// The query that reads every suite whole; the page reads summaries and the
// open suite by id instead.
const WHOLE_LIST = "SELECT data FROM test_suites WHERE user_email";
const wholeListReads = () => host.statements.filter((statement) => statement.query.startsWith(WHOLE_LIST)).length;
const caseLabel = (name: string) => within(suiteRow(name)).getByText(/^\d+ cases?$/).textContent;

describe("reads", () => {
  test("the list, the open suite, a duplicated suite and a case edit never read every suite whole; an edit shows in the list at once", async () => {
    const user = await renderWith([
      named("s1", "Checkout", "2026-01-03T00:00:00.000Z"),
      named("s2", "Cart", "2026-01-02T00:00:00.000Z"),
    ]);
    await openSuite("Checkout");
    expect(caseLabel("Checkout")).toBe("2 cases");

    // Shown before the write could land.
    fireEvent.click(screen.getByRole("button", { name: "Duplicate Case TC-001" }));
    expect(caseLabel("Checkout")).toBe("3 cases");
    expect(screen.getByText("Payments · 3 test cases")).toBeTruthy();

    // Cart is not open, so its copy reads it by id first.
    await user.click(within(suiteRow("Cart")).getByRole("button", { name: "More actions for Cart" }));
    await user.click(await screen.findByRole("menuitem", { name: "Duplicate" }));
    await settle();
    expect(caseLabel("Cart (Copy)")).toBe("2 cases");
    expect(wholeListReads()).toBe(0);

    const stored = await mocks.provider.listTestSuites();
    expect(stored.find((suite) => suite.id === "s1")?.testCases).toHaveLength(3);
    expect(stored.find((suite) => suite.featureName === "Cart (Copy)")?.testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002"]);
  });

  test("an open suite that cannot be read shows the failure in its column, and Retry reads it", async () => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    const select = host.bridge.replies.get("plugin:sql|select")!;
    host.bridge.replies.set("plugin:sql|select", (args) => {
      if (String(args.query).startsWith("SELECT data FROM test_suites WHERE id")) {
        throw new Error("error returned from database: (code: 5) database is locked");
      }
      return select(args);
    });
    fireEvent.click(suiteRow("Checkout"));
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Couldn't load this test suite.");
    // The list stays.
    expect(suiteRow("Checkout")).toBeTruthy();

    host.bridge.replies.set("plugin:sql|select", select);
    await user.click(within(alert).getByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("heading", { name: "Checkout" })).toBeTruthy();
  });
});

test("a list of hundreds of suites draws only the rows near the window", async () => {
  // happy-dom lays nothing out: each row measures as tall as the default window draws it.
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.tagName === "LI" ? 92 : 0;
  });
  const suites = Array.from({ length: 400 }, (_, i) =>
    named(`s${i}`, `Suite ${String(i).padStart(3, "0")}`, new Date(Date.UTC(2026, 0, 1) + (400 - i) * 1000).toISOString()),
  );
  await renderWith(suites);
  const drawn = () => document.querySelectorAll("ul[aria-label='Test suites'] li[data-suite-id]").length;
  expect(drawn()).toBeGreaterThan(0);
  expect(drawn()).toBeLessThan(60);
  // Shift-click selects every shown suite, drawn or not.
  fireEvent.click(suiteRow("Suite 000"), { ctrlKey: true });
  await act(async () => {
    window.scrollTo(0, 100 * 390);
    window.dispatchEvent(new Event("scroll"));
  });
  await waitFor(() => expect(suiteRow("Suite 399")).toBeTruthy());
  fireEvent.click(suiteRow("Suite 399"), { shiftKey: true });
  expect(screen.getByText("400 selected")).toBeTruthy();
  // The window outlives the test.
  window.scrollTo(0, 0);
  vi.restoreAllMocks();
});

describe("when storage fails", () => {
  test("a failed first load shows the failure instead of the loading pulse, and Retry loads the suites", async () => {
    await mocks.provider.saveTestSuite(named("s1", "Checkout", "2026-01-03T00:00:00.000Z"));
    const select = host.bridge.replies.get("plugin:sql|select")!;
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("error returned from database: (code: 5) database is locked");
    });
    const { SuitesWorkspace } = await import("./suites-workspace");
    render(
      <TooltipProvider>
        <SuitesWorkspace />
      </TooltipProvider>,
    );
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Couldn't load your test suites.");
    expect(alert.textContent).toContain("error returned from database: (code: 5) database is locked");
    expect(document.querySelector("[data-slot=suites-loading]")).toBeNull();

    host.bridge.replies.set("plugin:sql|select", select);
    await userEvent.setup().click(within(alert).getByRole("button", { name: "Retry" }));
    await screen.findByRole("heading", { name: "Test Suites" });
    expect(suiteRow("Checkout")).toBeTruthy();
  });

  test.each([
    {
      what: "a new suite",
      act: async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(screen.getByRole("button", { name: "New Suite" }));
        const dialog = await screen.findByRole("dialog");
        await user.type(within(dialog).getByLabelText("Feature name"), "Search");
        await user.click(within(dialog).getByRole("button", { name: "Create" }));
      },
    },
    {
      what: "an import",
      act: async () => {
        const file = new File([JSON.stringify(named("x", "Search", "2026-01-03T00:00:00.000Z"))], "s.json");
        fireEvent.change(screen.getByLabelText("Import test suite file"), { target: { files: [file] } });
      },
    },
  ])("$what whose save fails is reported once, leaves the list as stored, and is neither logged nor announced", async ({ act }) => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    host.bridge.replies.set("plugin:sql|execute", () => {
      throw new Error("error returned from database: (code: 13) database or disk is full");
    });
    await act(user);
    await settle();
    expect(mocks.toast.error.mock.calls.map((call) => call[0])).toEqual([
      "Couldn't save your change: the disk is full. Free some disk space, then try again.",
    ]);
    expect(mocks.toast.success).not.toHaveBeenCalled();
    const rows = [...screen.getByRole("list", { name: "Test suites" }).querySelectorAll("li[data-suite-id]")];
    expect(rows.map((row) => row.querySelector("p")?.textContent)).toEqual(["Checkout"]);
    expect(await activity()).toEqual([]);
  });
});

describe("open suite", () => {
  const withDuplicates = () =>
    named("s1", "Checkout", "2026-01-03T00:00:00.000Z", {
      testCases: [makeCase("TC-001", { title: "Pay" }), makeCase("TC-002", { title: "pay!" }), makeCase("TC-003", { title: "Refund" })],
    });

  async function openOptimizeDialog(user: ReturnType<typeof userEvent.setup>) {
    fireEvent.click(suiteRow("Checkout"));
    await user.click(await screen.findByRole("button", { name: /Optimize Suite/ }));
    return screen.findByRole("dialog", { name: "Optimize Suite: Review Changes" });
  }

  test("declining an optimization changes nothing", async () => {
    const user = await renderWith([withDuplicates()]);
    const dialog = await openOptimizeDialog(user);
    expect(within(dialog).getByText("Remove 1 duplicate test case")).toBeTruthy();
    expect(mocks.cover).not.toHaveBeenCalled();
    await user.click(within(dialog).getByRole("button", { name: "Decline" }));
    await settle();
    expect(mocks.toast).toHaveBeenCalledWith("Optimization discarded. No changes were made.");
    expect((await mocks.provider.listTestSuites())[0].testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002", "TC-003"]);
  });

  test("approving removes the duplicate, renumbers, logs with the suite's id", async () => {
    const user = await renderWith([withDuplicates()]);
    const dialog = await openOptimizeDialog(user);
    await user.click(within(dialog).getByRole("button", { name: /Approve & Apply/ }));
    await settle();
    expect((await mocks.provider.listTestSuites())[0].testCases.map((testCase) => [testCase.id, testCase.title])).toEqual([
      ["TC-001", "Pay"],
      ["TC-002", "Refund"],
    ]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Optimized: removed 1 duplicate.");
    const [entry] = (await mocks.provider.listActivity()).entries;
    expect(entry).toMatchObject({ message: 'Optimized "Checkout": removed 1 duplicate', suiteId: "s1" });
  });

  test("an optimization whose suite was edited while the model worked applies nothing", async () => {
    let answer: (value: unknown) => void = () => {};
    mocks.cover.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const suite = named("s1", "Checkout", "2026-01-03T00:00:00.000Z", {
      input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional", "UI"] },
      testCases: [makeCase("TC-001", { title: "Pay" })],
    });
    const user = await renderWith([suite]);
    fireEvent.click(suiteRow("Checkout"));
    await user.click(await screen.findByRole("button", { name: /Optimize Suite/ }));
    expect(screen.getByRole("button", { name: /Optimizing/ })).toHaveProperty("disabled", true);

    // The user adds a case while the model works.
    await user.click(screen.getByRole("button", { name: "Duplicate Pay" }));
    await act(async () =>
      answer({
        testCases: [makeCase("TC-001", { title: "Pay" }), makeCase("TC-002", { title: "Button focus", category: "UI" })],
        scenarios: [],
        traceability: [],
        idMap: new Map([["TC-001", "TC-001"]]),
      }),
    );
    const dialog = await screen.findByRole("dialog", { name: "Optimize Suite: Review Changes" });
    await user.click(within(dialog).getByRole("button", { name: /Approve & Apply/ }));
    await settle();
    expect(mocks.toast.error).toHaveBeenCalledWith(
      "The test cases changed while the suite was being optimized, so nothing was applied. Run Optimize Suite again.",
    );
    expect((await mocks.provider.listTestSuites())[0].testCases.map((testCase) => testCase.title)).toEqual(["Pay", "Pay (Copy)"]);
  });

  test("an accuracy issue opens its test case; one for an unknown id cannot be clicked", async () => {
    mocks.review.mockResolvedValue([
      { testCaseId: "TC-002", issue: "Checks the wrong amount" },
      { testCaseId: "TC-404", issue: "Gone" },
    ]);
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    fireEvent.click(suiteRow("Checkout"));
    await user.click(await screen.findByRole("button", { name: /Review Accuracy/ }));
    const dialog = await screen.findByRole("dialog", { name: "Accuracy Review" });
    expect(within(dialog).getByText(/2 test cases may not match the original requirement/)).toBeTruthy();
    expect(within(dialog).getByRole("button", { name: /\(test case not found\)/ })).toHaveProperty("disabled", true);
    await user.click(within(dialog).getByRole("button", { name: /Case TC-002/ }));
    expect(await screen.findByRole("dialog", { name: "Test case: Case TC-002" })).toBeTruthy();
  });

  test("adding a case checks the form and appends it with the next id", async () => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z")]);
    await openSuite("Checkout");
    await user.click(screen.getByRole("button", { name: "Add Test Case" }));
    const form = document.querySelector<HTMLElement>("[data-slot=add-test-case-row]")!;
    const field = (name: string) => within(form).getByRole("textbox", { name }) as HTMLInputElement;
    const id = field("ID");
    expect(id.value).toBe("TC-003");
    await user.clear(id);
    await user.type(id, "tc-002");
    await user.click(within(form).getByRole("button", { name: "Add Test Case" }));
    expect(within(form).getByText("This ID is already used by another test case.")).toBeTruthy();
    expect(within(form).getByText("Title is required.")).toBeTruthy();

    await user.clear(id);
    await user.type(id, "TC-010");
    await user.type(field("Title"), "Coupon");
    await user.type(field("Objective"), "Applies a coupon");
    await user.type(field("Steps"), "Open cart{Enter}{Enter}Apply coupon");
    await user.type(field("Expected Results"), "Discounted");
    await user.click(within(form).getByRole("button", { name: "Add Test Case" }));
    await settle();
    const [stored] = await mocks.provider.listTestSuites();
    expect(stored.testCases.at(-1)).toMatchObject({ id: "TC-010", title: "Coupon", steps: ["Open cart", "Apply coupon"], feature: "Checkout", module: "Payments" });
    expect(mocks.toast.success).toHaveBeenCalledWith("Test case added.");
    expect(await activity()).toEqual(["Added Test Case TC-010"]);
  });

  test("bulk duplicate numbers the copies in a row, bulk delete asks first and removes only the selected", async () => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z", { testCases: makeCases(4) })]);
    await openSuite("Checkout");
    const row = (id: string) => document.querySelector<HTMLElement>(`tr[data-test-case-id="${id}"]`)!;
    fireEvent.click(row("TC-001"), { ctrlKey: true });
    fireEvent.click(row("TC-003"), { ctrlKey: true });
    const bar = screen.getByRole("toolbar", { name: "Selected test cases" });
    expect(within(bar).getByText("2 selected")).toBeTruthy();
    await user.click(within(bar).getByRole("button", { name: /Duplicate/ }));
    await settle();
    let stored = (await mocks.provider.listTestSuites())[0];
    expect(stored.testCases.slice(4).map((testCase) => [testCase.id, testCase.title])).toEqual([
      ["TC-005", "Case TC-001 (Copy)"],
      ["TC-006", "Case TC-003 (Copy)"],
    ]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Duplicated 2 test cases.");

    fireEvent.click(row("TC-002"), { ctrlKey: true });
    fireEvent.click(row("TC-005"), { ctrlKey: true });
    await user.click(within(screen.getByRole("toolbar", { name: "Selected test cases" })).getByRole("button", { name: /Delete/ }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Delete 2 test cases?")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Delete" }));
    await settle();
    stored = (await mocks.provider.listTestSuites())[0];
    expect(stored.testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-003", "TC-004", "TC-006"]);
    expect(await activity()).toEqual(expect.arrayContaining(["Deleted Test Case TC-002", "Deleted Test Case TC-005"]));
  });

  test("a suite just opened shows its insights with its cases; after an edit they follow it", async () => {
    const user = await renderWith([withDuplicates()]);
    // Drawn in the same commit as the table, so the table never moves down under them.
    let insightsWithFirstRow: boolean | undefined;
    const observer = new MutationObserver(() => {
      if (insightsWithFirstRow === undefined && document.querySelector("tr[data-test-case-id]"))
        insightsWithFirstRow = document.querySelector('[data-insight="duplicates"]') !== null;
    });
    observer.observe(document.body, { childList: true, subtree: true });
    await openSuite("Checkout");
    observer.disconnect();
    expect(insightsWithFirstRow).toBe(true);
    expect(document.querySelector('[data-insight="duplicates"]')?.textContent).toContain("1 possible duplicate scenario");

    fireEvent.click(document.querySelector<HTMLElement>('tr[data-test-case-id="TC-002"]')!, { ctrlKey: true });
    await user.click(within(screen.getByRole("toolbar", { name: "Selected test cases" })).getByRole("button", { name: /Delete/ }));
    await user.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await settle();
    await waitFor(() => expect(document.querySelector('[data-insight="duplicates"]')).toBeNull());
    expect(document.querySelectorAll("tr[data-test-case-id]")).toHaveLength(2);
  });

  test("with a search the drag handles go and the line says how to reorder", async () => {
    const user = await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z", { testCases: makeCases(3) })]);
    await openSuite("Checkout");
    expect(screen.getAllByRole("button", { name: /^Reorder / })).toHaveLength(3);
    await user.type(screen.getByRole("textbox", { name: "Search test cases" }), "TC-00");
    expect(screen.queryAllByRole("button", { name: /^Reorder / })).toHaveLength(0);
    expect(screen.getByText(/switch to default order with no filters to drag-reorder/)).toBeTruthy();
  });

  test("dropping a row on another renumbers the cases", async () => {
    await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z", { testCases: makeCases(3) })]);
    fireEvent.click(suiteRow("Checkout"));
    await waitFor(() => expect(screen.getAllByRole("button", { name: /^Reorder / })).toHaveLength(3));
    fireEvent.dragStart(screen.getByRole("button", { name: "Reorder Case TC-001" }));
    const target = document.querySelector<HTMLElement>('tr[data-test-case-id="TC-003"]')!;
    fireEvent.dragOver(target);
    fireEvent.drop(target);
    await settle();
    expect((await mocks.provider.listTestSuites())[0].testCases.map((testCase) => [testCase.id, testCase.title])).toEqual([
      ["TC-001", "Case TC-002"],
      ["TC-002", "Case TC-003"],
      ["TC-003", "Case TC-001"],
    ]);
  });

  test("a suite of thousands of cases draws only the rows near the window, and keeps a dragged row drawn", async () => {
    // happy-dom lays nothing out: each row measures as tall as the default window draws it.
    vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.tagName === "TR" ? 97 : 0;
    });
    await renderWith([named("s1", "Checkout", "2026-01-03T00:00:00.000Z", { testCases: makeCases(2000, 4) })]);
    fireEvent.click(suiteRow("Checkout"));
    await waitFor(() => expect(document.querySelector('tr[data-test-case-id="TC-0001"]')).toBeTruthy());
    const drawn = () => document.querySelectorAll("tr[data-test-case-id]").length;
    expect(drawn()).toBeGreaterThan(0);
    expect(drawn()).toBeLessThan(100);
    expect(screen.getByText(/^2000 of 2000 test cases/)).toBeTruthy();

    fireEvent.dragStart(screen.getByRole("button", { name: "Reorder Case TC-0001" }));
    await act(async () => {
      window.scrollTo(0, 97 * 1500);
      window.dispatchEvent(new Event("scroll"));
    });
    await waitFor(() => expect(document.querySelector('tr[data-test-case-id="TC-1500"]')).toBeTruthy());
    const source = document.querySelector<HTMLElement>('tr[data-test-case-id="TC-0001"]');
    expect(source?.hidden).toBe(true);
    fireEvent.dragEnd(screen.getByRole("button", { name: "Reorder Case TC-0001", hidden: true }));
    await waitFor(() => expect(document.querySelector('tr[data-test-case-id="TC-0001"]')).toBeNull());

    const user = userEvent.setup();
    await user.type(screen.getByRole("textbox", { name: "Search test cases" }), "TC-1999");
    await waitFor(() => expect(drawn()).toBe(1));
    expect(document.querySelector('tr[data-test-case-id="TC-1999"]')).toBeTruthy();
    vi.restoreAllMocks();
  });
});
