// @vitest-environment happy-dom
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { TooltipProvider } from "@/components/ui/tooltip";
import { entry, results } from "@/lib/executions/test-fixtures";
import type { StorageProvider } from "@/lib/storage";
import { makeEvidenceCase, makeEvidenceItem, makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { TestSuite } from "@/lib/generation/types";
import type { EvidenceItem } from "@/lib/types/evidence";
import type { ExecutionRun } from "@/lib/types/execution";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));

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

const withRef = (suite: TestSuite, requirementRef: string): TestSuite => ({ ...suite, input: { ...suite.input, requirementRef } });
const checkout = withRef(makeSuite({ id: "s1", featureName: "Checkout", testCases: makeCases(4) }), "REQ-7");
const login = withRef(makeSuite({ id: "s2", featureName: "Login", testCases: makeCases(2) }), "REQ-7");
const search = withRef(makeSuite({ id: "s3", featureName: "Search", testCases: makeCases(1) }), "REQ-9");
const day = (n: number) => `2026-03-0${n}T09:00:00.000Z`;

async function renderHistory({ runs = [] as ExecutionRun[], suites = [checkout, login, search], evidence = [] as EvidenceItem[] } = {}) {
  for (const suite of suites) await mocks.provider.saveTestSuite(suite);
  for (const run of runs) await mocks.provider.saveExecutionRun(run);
  if (evidence.length > 0) await mocks.provider.saveEvidenceCase(makeEvidenceCase());
  for (const item of evidence) await mocks.provider.saveEvidenceItem(item);
  const { ExecutionHistory } = await import("./execution-history");
  const onOpenRun = vi.fn();
  render(
    <TooltipProvider delay={0}>
      <ExecutionHistory onBack={vi.fn()} onOpenRun={onOpenRun} />
    </TooltipProvider>,
  );
  await settle();
  return { user: userEvent.setup(), onOpenRun };
}

const storedRuns = () => mocks.provider.listExecutionRuns();
// Each shown row's cells, check box left out.
const table = () =>
  within(screen.getByRole("table", { name: "Runs" }))
    .getAllByRole("row")
    .slice(1)
    .map((row) => [...(row as HTMLTableRowElement).cells].slice(1, 9).map((cell) => cell.textContent));
const runNames = () => table().map(([name]) => name);
const pill = (name: string) => screen.getByRole("button", { name, pressed: false });

// Three runs of Checkout and one each of Login and of a suite that is gone.
const first = makeRun({ id: "c1", suiteId: "s1", name: "Checkout 1", status: "completed", tester: "Ada", startedAt: day(1), completedAt: "2026-03-01T09:12:30.000Z", results: results({ "TC-001": "pass", "TC-002": "pass", "TC-003": "fail", "TC-004": "na", "TC-X": "fail" }) });
const second = makeRun({ id: "c2", suiteId: "s1", name: "Checkout 2", status: "completed", startedAt: day(2), completedAt: day(3), results: results({ "TC-001": "pass", "TC-X": "fail" }) });
const third = makeRun({ id: "c3", suiteId: "s1", name: "Checkout 3", tester: "", startedAt: day(4), results: results({ "TC-001": "fail" }) });
const loginRun = makeRun({ id: "l1", suiteId: "s2", name: "Login 1", status: "completed", startedAt: day(5), completedAt: day(6), archivedAt: day(7) });
const orphan = makeRun({ id: "o1", suiteId: "gone", name: "Orphan", startedAt: day(3), results: results({ "TC-001": "fail" }) });

describe("the table", () => {
  test("numbers count deleted and archived runs; a gone suite shows dashes; newest first", async () => {
    await renderHistory({ runs: [first, { ...second, deletedAt: new Date().toISOString() }, third, loginRun, orphan] });
    expect(table()).toEqual([
      ["#3 · Checkout 3", "Checkout", "Running", "0%", "In progress", "—", "Mar-04-2026", "—"],
      ["#1 · Orphan", "—", "Running", "—", "In progress", "Guest", "Mar-03-2026", "—"],
      ["#1 · Checkout 1", "Checkout", "Failed", "67%", "12m 30s", "Ada", "Mar-01-2026", "Mar-01-2026"],
    ]);
    expect(screen.getByRole("button", { name: "Deleted (1)" })).toBeTruthy();
  });

  test.each([
    { filter: "Running", shown: ["#3 · Checkout 3", "#1 · Orphan"] },
    // The fail kept for a case no longer in the suite does not count.
    { filter: "Completed", shown: ["#2 · Checkout 2", "#1 · Checkout 1"] },
    { filter: "Failed", shown: ["#1 · Checkout 1"] },
    { filter: "Archived", shown: ["#2 · Archived failArchived", "#1 · Login 1Archived"] },
  ])("the $filter pill", async ({ filter, shown }) => {
    const archivedFail = { ...loginRun, id: "l2", name: "Archived fail", startedAt: day(6), results: results({ "TC-001": "fail" }) };
    const { user } = await renderHistory({ runs: [first, second, third, loginRun, archivedFail, orphan] });
    await user.click(pill(filter));
    expect(runNames()).toEqual(shown);
  });

  test("search finds names, feature names and the requirement reference of every suite; the suite select narrows", async () => {
    const loginLive = { ...loginRun, archivedAt: null };
    const searchRun = makeRun({ id: "s1r", suiteId: "s3", name: "Search 1", startedAt: day(6) });
    const { user } = await renderHistory({ runs: [first, loginLive, searchRun] });
    const box = screen.getByRole("textbox", { name: "Search runs" });
    await user.type(box, "  req-7 ");
    expect(runNames()).toEqual(["#1 · Login 1", "#1 · Checkout 1"]);
    await user.selectOptions(screen.getByRole("combobox", { name: "Suite" }), "Checkout");
    expect(runNames()).toEqual(["#1 · Checkout 1"]);
    await user.clear(box);
    await user.type(box, "SEARCH");
    expect(screen.getByText("No runs match your filters.")).toBeTruthy();
    await user.selectOptions(screen.getByRole("combobox", { name: "Suite" }), "All Suites");
    expect(runNames()).toEqual(["#1 · Search 1"]);
  });

  test("with no run stored at all the empty table says where to start", async () => {
    await renderHistory();
    expect(screen.getByText("No runs yet. Start one from Executions.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Deleted" })).toBeTruthy();
  });
});

describe("selection and bulk delete", () => {
  test("only the selected runs the filters show are deleted; the count keeps the hidden ones", async () => {
    const { user } = await renderHistory({ runs: [first, second, third, orphan] });
    expect((screen.getByRole("checkbox", { name: "Select Checkout 3" }) as HTMLInputElement).disabled).toBe(true);
    // Every selectable run: the one in progress of a gone suite too.
    await user.click(screen.getByRole("checkbox", { name: "Select all runs" }));
    expect(screen.getByText("3 selected")).toBeTruthy();
    await user.type(screen.getByRole("textbox", { name: "Search runs" }), "Checkout 2");
    expect(screen.getByText("3 selected")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete 1 run?" });
    await user.click(within(confirm).getByRole("button", { name: "Delete 1 Run" }));
    await settle();
    expect((await storedRuns()).filter((run) => run.deletedAt).map((run) => run.id)).toEqual(["c2"]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Moved 1 run to Deleted.");
    expect(screen.queryByText(/selected$/)).toBeNull();
    expect(pill("Running")).toBeTruthy();
  });

  test("select all is mixed while some are chosen, and clears when all are", async () => {
    const { user } = await renderHistory({ runs: [first, second] });
    const all = screen.getByRole("checkbox", { name: "Select all runs" }) as HTMLInputElement;
    await user.click(screen.getByRole("checkbox", { name: "Select Checkout 1" }));
    expect([all.checked, all.indeterminate]).toEqual([false, true]);
    await user.click(all);
    expect(screen.getByText("2 selected")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(await screen.findByRole("alertdialog", { name: "Delete 2 runs?" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(all);
    expect(screen.queryByText(/selected$/)).toBeNull();
  });
});

describe("deleting one run and the Deleted list", () => {
  test("the confirmation names the run and what it holds, then moves it to Deleted, where it can be restored", async () => {
    const attachedRun = {
      ...first,
      results: {
        "TC-001": { ...entry("TC-001", "pass"), evidenceIds: ["shot", "clip"] },
        "TC-002": { ...entry("TC-002", "fail"), evidenceIds: ["doc", "missing", "shot"] },
        "TC-003": entry("TC-003", "blocked", null),
      },
    };
    const evidence = [makeEvidenceItem({ id: "shot" }), makeEvidenceItem({ id: "clip", kind: "video" }), makeEvidenceItem({ id: "doc", kind: "document" }), makeEvidenceItem({ id: "other" })];
    const { user } = await renderHistory({ runs: [attachedRun], evidence });
    await user.click(screen.getByRole("button", { name: "More actions for Checkout 1" }));
    await user.click(await screen.findByRole("menuitem", { name: "Delete Run" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete Test Run?" });
    expect(within(confirm).getByText("You are about to delete:")).toBeTruthy();
    expect(within(confirm).getByText("Mar-01-2026")).toBeTruthy();
    expect(within(within(confirm).getByRole("list", { name: "This run contains" })).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "2 test results",
      "2 screenshots",
      "1 attachments",
    ]);
    await user.click(within(confirm).getByRole("button", { name: "Delete Run" }));
    await settle();
    expect(mocks.toast.success).toHaveBeenCalledWith('Moved "Checkout 1" to Deleted.');

    await user.click(screen.getByRole("button", { name: "Deleted (1)" }));
    const row = within(screen.getByRole("list", { name: "Deleted runs" })).getByText("Checkout 1").closest("li")!;
    expect(row.textContent).toMatch(/Checkout · Deleted \w{3}-\d\d-\d{4}/);
    await user.click(within(row).getByRole("button", { name: "Restore" }));
    await settle();
    expect(screen.getByText("Nothing here.")).toBeTruthy();
    expect(mocks.toast.success).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("button", { name: "← Back to History" }));
    expect(runNames()).toEqual(["#1 · Checkout 1"]);
  });

  test("a run with nothing recorded lists no contents; a run in progress cannot be deleted", async () => {
    const { user } = await renderHistory({ runs: [makeRun({ id: "e", suiteId: "gone", name: "Empty", status: "completed", completedAt: day(2) }), third] });
    await user.click(screen.getByRole("button", { name: "More actions for Checkout 3" }));
    const item = await screen.findByRole("menuitem", { name: "Delete Run" });
    expect(item.getAttribute("aria-disabled")).toBe("true");
    expect(screen.getByRole("menuitem", { name: "Resume Run" })).toBeTruthy();
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "More actions for Empty" }));
    expect(screen.queryByRole("menuitem", { name: "Resume Run" })).toBeNull();
    await user.click(await screen.findByRole("menuitem", { name: "Delete Run" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete Test Run?" });
    expect(within(confirm).getByText("Unknown suite")).toBeTruthy();
    expect(within(confirm).queryByText("This run contains:")).toBeNull();
  });
});
