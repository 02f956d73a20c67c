// @vitest-environment happy-dom
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { TooltipProvider } from "@/components/ui/tooltip";
import { FAVORITE_SUITES_KEY, RECENT_SUITES_KEY } from "@/lib/executions/suite-picks";
import { results } from "@/lib/executions/test-fixtures";
import type { StorageProvider } from "@/lib/storage";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { writeSession, localSession } from "@/lib/stores/session-store";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionRun } from "@/lib/types/execution";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  query: new URLSearchParams(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
  saved: [] as Array<{ fileName: string; text: Promise<string> }>,
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useSearchParams: () => mocks.query, useRouter: () => ({ push: vi.fn() }), usePathname: () => "/executor" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/host/download", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/host/download")>()),
  downloadBlob: async (blob: Blob, fileName: string) => {
    mocks.saved.push({ fileName, text: blob.text() });
    return true;
  },
}));
// Shows what the page hands the Trends view.
vi.mock("./trends-view", () => ({
  TrendsView: ({ initialSuiteId }: { initialSuiteId: string | null }) => <p>Trends of {initialSuiteId ?? "the default suite"}</p>,
}));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  host = await startSqliteHost();
  mocks.provider = host.provider();
  mocks.query = new URLSearchParams();
  mocks.saved = [];
});
afterEach(() => {
  host.remove();
  vi.clearAllMocks();
});

const DAY = 86_400_000;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
// Newest first, which is the suite-list order.
const checkout = makeSuite({ id: "s1", featureName: "Checkout", module: "Payments", createdAt: "2026-01-03T00:00:00.000Z", testCases: makeCases(4) });
const login = makeSuite({ id: "s2", featureName: "Login", module: "Account", createdAt: "2026-01-02T00:00:00.000Z", testCases: makeCases(2) });
const search = makeSuite({ id: "s3", featureName: "Search", module: "Catalog", createdAt: "2026-01-01T00:00:00.000Z", testCases: makeCases(1) });

async function renderPage({ suites = [checkout, login, search], runs = [] as ExecutionRun[], query = "" } = {}) {
  for (const suite of [...suites].reverse()) await mocks.provider.saveTestSuite(suite);
  for (const run of [...runs].reverse()) await mocks.provider.saveExecutionRun(run);
  mocks.query = new URLSearchParams(query);
  const { ExecutorWorkspace } = await import("./executor-workspace");
  render(
    <TooltipProvider delay={0}>
      <ExecutorWorkspace />
    </TooltipProvider>,
  );
  await settle();
  return userEvent.setup();
}

const storedRuns = () => mocks.provider.listExecutionRuns();
// The statement that reads every suite of the user whole.
const wholeListReads = () => host.statements.filter(({ query }) => query.startsWith("SELECT data FROM test_suites WHERE user_email")).length;
const activity = async () => (await mocks.provider.listActivity()).entries.map((entry) => entry.message);
const searchBox = () => screen.getByRole("combobox", { name: "Test Suite" }) as HTMLInputElement;
const optionNames = () =>
  within(screen.getByRole("listbox", { name: "Test suites" }))
    .queryAllByRole("option")
    .map((option) => option.querySelector("p")?.textContent);

describe("opening the page", () => {
  test("shows only a loading placeholder until both stores are in, then the home", async () => {
    const { ExecutorWorkspace } = await import("./executor-workspace");
    render(<ExecutorWorkspace />);
    expect(screen.getByLabelText("Loading executions")).toBeTruthy();
    await settle();
    expect(screen.getByRole("heading", { name: "Executions" })).toBeTruthy();
    expect(screen.getByText("No active runs")).toBeTruthy();
    expect(screen.getByText("— Pass Rate")).toBeTruthy();
  });

  test("runs that cannot be read show the failure with Retry, not a page still loading", async () => {
    await mocks.provider.saveExecutionRun(makeRun({ id: "r1", name: "Nightly", suiteId: "s1" }));
    const list = vi.spyOn(mocks.provider, "listExecutionRunSummaries").mockRejectedValueOnce(new Error("disk I/O error"));
    const user = await renderPage();
    expect(screen.getByRole("alert").textContent).toContain("Couldn't load your execution runs.");
    expect(screen.getByText("disk I/O error")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Retry" }));
    await settle();
    expect(list).toHaveBeenCalledTimes(2);
    expect(within(screen.getByRole("region", { name: "Active run" })).getByText("Nightly")).toBeTruthy();
  });

  test.each([
    { description: "a completed run opens its summary", run: makeRun({ id: "r1", suiteId: "s1", status: "completed", completedAt: ago(DAY) }), button: "View Execution" },
    { description: "a run in progress opens its run screen", run: makeRun({ id: "r1", suiteId: "s1" }), button: "Complete Run" },
    { description: "a deleted run is found too", run: makeRun({ id: "r1", suiteId: "s1", deletedAt: ago(DAY) }), button: "Complete Run" },
  ])("?run=: $description", async ({ run, button }) => {
    await renderPage({ runs: [run], query: "run=r1&view=trends" });
    expect(screen.getByRole("button", { name: button })).toBeTruthy();
    expect(screen.getByRole("heading", { name: run.name })).toBeTruthy();
  });

  test.each([
    { query: "view=trends&suite=s2", shown: "Trends of s2" },
    { query: "view=trends&suite=gone", shown: "Trends of the default suite" },
    { query: "run=gone&view=trends", shown: "Trends of the default suite" },
  ])("?$query opens the Trends view", async ({ query, shown }) => {
    await renderPage({ query });
    expect(screen.getByText(shown)).toBeTruthy();
  });

  test("?suite= opens the start dialog with that suite chosen and its name selected in the search box", async () => {
    await renderPage({ query: "suite=s2" });
    const dialog = await screen.findByRole("dialog", { name: "Start New Test Run" });
    const box = searchBox();
    await waitFor(() => expect(document.activeElement).toBe(box));
    expect([box.value, box.selectionStart, box.selectionEnd]).toEqual(["Login", 0, 5]);
    expect(within(dialog).getByLabelText("Execution Name").getAttribute("placeholder")).toBe("Login Run 1");
    expect((within(dialog).getByRole("button", { name: "Start Run" }) as HTMLButtonElement).disabled).toBe(false);
  });

  test("a query naming nothing of the store leaves the home", async () => {
    await renderPage({ query: "suite=gone&run=gone" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByText("No active runs")).toBeTruthy();
  });
});

describe("starting a run", () => {
  test("an empty name for a suite with two kept runs (one deleted) becomes Run 3; the run is stored, logged and opened", async () => {
    writeSession(localSession());
    const user = await renderPage({
      runs: [
        makeRun({ id: "a", suiteId: "s1", status: "completed", completedAt: ago(DAY), startedAt: ago(2 * DAY) }),
        makeRun({ id: "b", suiteId: "s1", status: "completed", deletedAt: ago(DAY), startedAt: ago(3 * DAY) }),
      ],
    });
    await user.click(screen.getByRole("button", { name: "Start New Run" }));
    const dialog = await screen.findByRole("dialog", { name: "Start New Test Run" });
    expect((within(dialog).getByRole("button", { name: "Start Run" }) as HTMLButtonElement).disabled).toBe(true);
    expect(within(dialog).getByLabelText("Execution Name").getAttribute("placeholder")).toBe("Auto-generated if left empty");
    expect((within(dialog).getByLabelText("Assigned Tester") as HTMLInputElement).value).toBe("Guest");

    await user.click(within(dialog).getByRole("option", { name: /Checkout/ }));
    expect(searchBox().value).toBe("Checkout");
    expect(within(dialog).getByLabelText("Execution Name").getAttribute("placeholder")).toBe("Checkout Run 3");
    await user.selectOptions(within(dialog).getByLabelText("Environment"), "UAT");
    await user.type(within(dialog).getByLabelText("Build Number"), " 2.1");
    await user.type(within(dialog).getByLabelText("Notes"), "Smoke only");
    await user.click(within(dialog).getByRole("button", { name: "Start Run" }));
    await settle();

    const [run] = await storedRuns();
    expect(run).toMatchObject({
      suiteId: "s1",
      name: "Checkout Run 3",
      status: "in_progress",
      environment: "UAT",
      buildVersion: " 2.1",
      browserDevice: "",
      tester: "Guest",
      tags: [],
      notes: "Smoke only",
      completedAt: null,
      results: {},
      archivedAt: null,
      deletedAt: null,
    });
    expect(await activity()).toEqual(['Started execution run "Checkout Run 3"']);
    expect(JSON.parse(localStorage.getItem(RECENT_SUITES_KEY)!)).toEqual(["s1"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("heading", { name: "Checkout Run 3" })).toBeTruthy();
  });

  test("favourites come first, a favourite that is also recent shows only there, and a search shows every match", async () => {
    localStorage.setItem(RECENT_SUITES_KEY, JSON.stringify(["s3", "s2"]));
    localStorage.setItem(FAVORITE_SUITES_KEY, JSON.stringify(["s2"]));
    const user = await renderPage();
    await user.click(screen.getByRole("button", { name: "Start New Run" }));
    const dialog = await screen.findByRole("dialog", { name: "Start New Test Run" });
    await waitFor(() => expect(document.activeElement).toBe(searchBox()));
    expect(within(dialog).getByText("Favorites")).toBeTruthy();
    expect(within(dialog).getByText("Recent")).toBeTruthy();
    expect(optionNames()).toEqual(["Login", "Search", "Checkout"]);
    expect(within(within(dialog).getByRole("option", { name: /Checkout/ })).getByText("Never executed")).toBeTruthy();

    // Starring redraws the list from storage.
    await user.click(within(within(dialog).getByRole("option", { name: /Checkout/ })).getByRole("button", { name: "Favorite" }));
    expect(JSON.parse(localStorage.getItem(FAVORITE_SUITES_KEY)!)).toEqual(["s2", "s1"]);
    expect(optionNames()).toEqual(["Checkout", "Login", "Search"]);

    await user.type(searchBox(), "LOG");
    expect(within(dialog).queryByText("Favorites")).toBeNull();
    // "Search" matches by its module, Catalog.
    expect(optionNames()).toEqual(["Login", "Search"]);
    await user.clear(searchBox());
    await user.type(searchBox(), "zzz");
    expect(within(dialog).getByText("No suites match your search.")).toBeTruthy();
  });

  test("keys: arrows move the highlight within the list, Enter chooses, Escape closes the list but not the dialog", async () => {
    const user = await renderPage();
    await user.click(screen.getByRole("button", { name: "Start New Run" }));
    const dialog = await screen.findByRole("dialog", { name: "Start New Test Run" });
    await waitFor(() => expect(document.activeElement).toBe(searchBox()));
    const highlighted = () => searchBox().getAttribute("aria-activedescendant");
    const first = highlighted();
    await user.keyboard("{ArrowUp}");
    expect(highlighted()).toBe(first);
    await user.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}");
    await user.keyboard("{Enter}");
    expect(searchBox().value).toBe("Search");
    expect(within(dialog).queryByRole("listbox")).toBeNull();

    await user.type(searchBox(), "x");
    expect(within(dialog).getByRole("button", { name: "Start Run" }).hasAttribute("disabled")).toBe(true);
    await user.clear(searchBox());
    await user.keyboard("{ArrowDown}{Enter}");
    expect(searchBox().value).toBe("Login");
    await user.type(searchBox(), "{Backspace}");
    await user.keyboard("{Escape}");
    // Typing cleared the choice, so nothing is put back.
    expect(searchBox().value).toBe("");
    expect(within(dialog).queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Start New Test Run" })).toBeTruthy();
  });
});

describe("the home", () => {
  test("two runs in progress: the later is the active run, the other a recent run whose Delete Run is disabled", async () => {
    const user = await renderPage({
      runs: [
        makeRun({ id: "early", name: "Early run", suiteId: "s1", startedAt: ago(5 * 3_600_000), results: results({ "TC-001": "pass" }, ago(1_000)) }),
        makeRun({ id: "late", name: "Late run", suiteId: "s1", startedAt: ago(3_600_000), tester: "", results: results({ "TC-001": "pass", "TC-002": "fail" }, ago(1_000)) }),
      ],
    });
    const active = screen.getByRole("region", { name: "Active run" });
    expect(within(active).getByText("Late run")).toBeTruthy();
    expect(within(active).getByText("50% Complete")).toBeTruthy();
    expect(within(active).getByText("2 of 4 Tests Completed")).toBeTruthy();
    expect(within(active).getByText("Case TC-003")).toBeTruthy();
    expect(within(active).getByText("Unassigned")).toBeTruthy();
    expect(within(active).getByText("2 Remaining")).toBeTruthy();
    expect(screen.getByText("2 Running")).toBeTruthy();
    expect(screen.getByText("1 Failed Today")).toBeTruthy();
    expect(screen.getByText("67% Pass Rate")).toBeTruthy();

    const card = screen.getByRole("article", { name: "Early run" });
    expect(within(card).getByText("Running")).toBeTruthy();
    expect(within(card).getByText("1/4")).toBeTruthy();
    await user.click(within(card).getByRole("button", { name: "More actions for Early run" }));
    const item = await screen.findByRole("menuitem", { name: "Delete Run" });
    expect(item.getAttribute("aria-disabled")).toBe("true");
    await user.hover(item.parentElement!);
    expect(await screen.findByText("Active runs cannot be deleted. Complete or cancel the run first.")).toBeTruthy();
  });

  test("a run of a deleted suite shows Unknown suite and 0/0, cannot be opened, and may be deleted while in progress", async () => {
    const user = await renderPage({
      runs: [
        makeRun({ id: "active", name: "Active", suiteId: "s1", startedAt: ago(1_000) }),
        makeRun({ id: "orphan", name: "Orphan", suiteId: "gone", startedAt: ago(60_000), results: results({ "TC-001": "fail" }) }),
      ],
    });
    const card = screen.getByRole("article", { name: "Orphan" });
    expect(within(card).getByText("Unknown suite")).toBeTruthy();
    expect(within(card).getByText("0/0")).toBeTruthy();
    await user.click(card);
    expect(screen.getByRole("heading", { name: "Executions" })).toBeTruthy();

    await user.click(within(card).getByRole("button", { name: "More actions for Orphan" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete Run" }));
    const confirm = await screen.findByRole("alertdialog");
    expect(within(confirm).getByText("Delete Test Run?")).toBeTruthy();
    expect(
      within(confirm).getByText(`"Orphan" (Unknown suite) will move to Deleted, where it's kept for 30 days before permanent removal.`),
    ).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete Run" }));
    await settle();
    expect((await storedRuns()).find((run) => run.id === "orphan")?.deletedAt).not.toBeNull();
    expect(mocks.toast.success).toHaveBeenCalledWith('Moved "Orphan" to Deleted.');
    expect(screen.queryByRole("article", { name: "Orphan" })).toBeNull();
  });

  test("Enter on a recent run opens it: a completed one shows its summary", async () => {
    const user = await renderPage({ runs: [makeRun({ id: "done", name: "Done", suiteId: "s2", status: "completed", completedAt: ago(60_000) })] });
    screen.getByRole("article", { name: "Done" }).focus();
    await user.keyboard("{Enter}");
    expect(screen.getByRole("button", { name: "View Execution" })).toBeTruthy();
  });

  test("duplicate and archive from a card's menu", async () => {
    const done = makeRun({ id: "done", name: "Done", suiteId: "s2", status: "completed", startedAt: ago(DAY), completedAt: ago(60_000) });
    const user = await renderPage({ runs: [done] });
    const card = screen.getByRole("article", { name: "Done" });
    expect(within(card).getByText("Completed")).toBeTruthy();
    await user.click(within(card).getByRole("button", { name: "More actions for Done" }));
    await user.click(await screen.findByRole("menuitem", { name: "Duplicate Run" }));
    await settle();
    expect(mocks.toast.success).toHaveBeenCalledWith('Duplicated "Done"');
    expect(within(screen.getByRole("region", { name: "Active run" })).getByText("Done (Copy)")).toBeTruthy();
    expect(await activity()).toEqual([]);

    await user.click(within(screen.getByRole("article", { name: "Done" })).getByRole("button", { name: "More actions for Done" }));
    await user.click(await screen.findByRole("menuitem", { name: "Archive Run" }));
    await settle();
    expect(screen.queryByRole("article", { name: "Done" })).toBeNull();
    expect((await storedRuns()).find((run) => run.id === "done")?.archivedAt).not.toBeNull();
  });
});

describe("what the page reads of the suites", () => {
  test("the home and a run's screen never read every suite whole; History, which searches requirement ids, does once shown", async () => {
    const user = await renderPage({ runs: [makeRun({ id: "r1", name: "Nightly", suiteId: "s1" })] });
    expect(within(screen.getByRole("region", { name: "Active run" })).getByText("Case TC-001")).toBeTruthy();
    expect(wholeListReads()).toBe(0);

    await user.click(within(screen.getByRole("region", { name: "Active run" })).getByRole("button", { name: "Resume" }));
    await settle();
    expect(screen.getByRole("heading", { name: "Nightly" })).toBeTruthy();
    expect(screen.getByText("Case TC-004")).toBeTruthy();
    expect(wholeListReads()).toBe(0);

    await user.click(screen.getByRole("button", { name: "Executions" }));
    await user.click(screen.getByRole("button", { name: "View execution history" }));
    await settle();
    expect(screen.getByRole("checkbox", { name: "Select Nightly" })).toBeTruthy();
    expect(wholeListReads()).toBe(1);
  });

  test("Export Results on the home reads the run's suite whole and saves every case; a run of a deleted suite saves nothing", async () => {
    const user = await renderPage({
      runs: [
        makeRun({ id: "done", name: "Done", suiteId: "s2", status: "completed", completedAt: ago(60_000), results: results({ "TC-002": "fail" }) }),
        makeRun({ id: "orphan", name: "Orphan", suiteId: "gone", status: "completed", completedAt: ago(120_000) }),
      ],
    });
    for (const name of ["Done", "Orphan"]) {
      await user.click(within(screen.getByRole("article", { name })).getByRole("button", { name: `More actions for ${name}` }));
      await user.click(await screen.findByRole("menuitem", { name: "Export Results" }));
      await settle();
    }
    expect(mocks.saved.map((file) => file.fileName)).toEqual(["done-results.csv"]);
    const lines = (await mocks.saved[0].text).trim().split(/\r?\n/);
    expect(lines.slice(1).map((line) => line.split(",").slice(0, 5))).toEqual([
      ["TC-001", "Case TC-001", "Functional", "High", "No Run"],
      ["TC-002", "Case TC-002", "Functional", "High", "Fail"],
    ]);
    expect(wholeListReads()).toBe(0);
  });
});

describe("suites stored by earlier versions or edited by hand", () => {
  test("cases lacking titles, steps and severities, and two cases sharing an id, still give the home's figures", async () => {
    await mocks.provider.saveTestSuite(checkout);
    const [{ user_email: user }] = host.rows("SELECT user_email FROM test_suites LIMIT 1");
    const odd = { ...login, id: "odd", featureName: "Odd", testCases: [{ id: "TC-1" }, { id: "TC-1", title: "Twin" }, { id: "TC-2", title: "Last" }] };
    host.rows("INSERT INTO test_suites (id, user_email, feature_name, module, created_at, data) VALUES ($1, $2, $3, $4, $5, $6)", [
      "odd",
      String(user),
      "Odd",
      "Account",
      "2026-01-05T00:00:00.000Z",
      JSON.stringify(odd),
    ]);
    await renderPage({ suites: [], runs: [makeRun({ id: "r1", name: "Odd run", suiteId: "odd", results: results({ "TC-1": "pass" }, ago(1_000)) })] });
    const active = screen.getByRole("region", { name: "Active run" });
    // The twin is read as a case of its own (TC-1-2), not yet run.
    expect(within(active).getByText("33% Complete")).toBeTruthy();
    expect(within(active).getByText("1 of 3 Tests Completed")).toBeTruthy();
    expect(within(active).getByText("Twin")).toBeTruthy();
  });
});

describe("the lifecycle through the views", () => {
  test("complete shows the summary, reopen the run screen; both are stored and logged", async () => {
    const user = await renderPage({ runs: [makeRun({ id: "r1", name: "Nightly", suiteId: "s1" })] });
    await user.click(within(screen.getByRole("region", { name: "Active run" })).getByRole("button", { name: "Resume" }));
    await user.click(screen.getByRole("button", { name: "Complete Run" }));
    await settle();
    expect(screen.getByRole("button", { name: "View Execution" })).toBeTruthy();
    expect(mocks.toast.success).toHaveBeenCalledWith("Execution run completed.");
    await user.click(screen.getByRole("button", { name: "Reopen Run" }));
    await settle();
    expect(screen.getByRole("button", { name: "Complete Run" })).toBeTruthy();
    expect(mocks.toast.success).toHaveBeenCalledWith("Run reopened. You can edit results again.");
    expect(await activity()).toEqual(['Reopened execution run "Nightly"', 'Completed execution run "Nightly"']);
    expect((await storedRuns())[0]).toMatchObject({ status: "in_progress", completedAt: null });

    await user.click(screen.getByRole("button", { name: "Executions" }));
    expect(screen.getByRole("heading", { name: "Executions" })).toBeTruthy();
  });

  test("History's Deleted list restores a run, or removes it for good after asking", async () => {
    const user = await renderPage({
      runs: [
        makeRun({ id: "r1", name: "Gone run", suiteId: "s1", status: "completed", deletedAt: ago(DAY) }),
        makeRun({ id: "r2", name: "Older run", suiteId: "s1", status: "completed", deletedAt: ago(2 * DAY) }),
      ],
    });
    await user.click(screen.getByRole("button", { name: "View execution history" }));
    await user.click(screen.getByRole("button", { name: "Deleted (2)" }));
    const list = screen.getByRole("list", { name: "Deleted runs" });
    const row = (name: string) => within(list).getByText(name).closest("li")!;
    await user.click(within(row("Gone run")).getByRole("button", { name: "Restore" }));
    await settle();
    expect((await storedRuns()).find((run) => run.id === "r1")?.deletedAt).toBeNull();

    await user.click(within(row("Older run")).getByRole("button", { name: "Delete Forever" }));
    const confirm = await screen.findByRole("alertdialog");
    expect(
      within(confirm).getByText(
        '"Older run" will be permanently removed right now instead of waiting out the 30-day retention. This cannot be undone.',
      ),
    ).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete Forever" }));
    await settle();
    expect((await storedRuns()).map((run) => run.id)).toEqual(["r1"]);
    expect(mocks.toast.success).toHaveBeenCalledWith('Permanently deleted "Older run"');
    expect(screen.getByText("Nothing here.")).toBeTruthy();
  });

});

