// @vitest-environment happy-dom
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, test, vi } from "vitest";
import { entry, results } from "@/lib/executions/test-fixtures";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import { RunSummary } from "./run-summary";
import type { RunSummaryProps } from "./view-props";

const mocks = vi.hoisted(() => ({
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
  exportExecutionReport: vi.fn(),
}));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/executions/summary-report", () => ({ exportExecutionReport: mocks.exportExecutionReport }));
afterEach(() => vi.clearAllMocks());

const suite = makeSuite({ id: "s1", featureName: "Checkout", testCases: makeCases(5) });
const at = (minute: number) => `2026-03-04T09:${String(minute).padStart(2, "0")}:00.000Z`;
const run = makeRun({
  id: "r1",
  suiteId: "s1",
  name: "Nightly",
  startedAt: at(0),
  results: {
    "TC-001": entry("TC-001", "pass", at(1)),
    "TC-002": entry("TC-002", "pass", at(2)),
    "TC-003": entry("TC-003", "fail", at(3)),
    "TC-004": entry("TC-004", "na", at(4)),
    // Kept for a case the suite no longer has: an event, never a figure.
    "TC-GONE": entry("TC-GONE", "blocked", at(5)),
  },
});

function renderSummary(overrides: Partial<RunSummaryProps> = {}) {
  const props: RunSummaryProps = {
    run,
    suite,
    allRuns: [run],
    onBackHome: vi.fn(),
    onResumeExecution: vi.fn(),
    onReopen: vi.fn(),
    onSelectRun: vi.fn(),
    onSave: vi.fn().mockResolvedValue(true),
    ...overrides,
  };
  const view = render(<RunSummary {...props} />);
  return { props, user: userEvent.setup(), view };
}

const legend = () => within(screen.getByRole("list", { name: "Results" })).getAllByRole("listitem").map((item) => item.textContent);
const segments = () => [...document.querySelectorAll("[data-segment]")].map((segment) => segment.getAttribute("data-segment"));
const progress = () => screen.getByRole("progressbar", { name: "Progress" }).getAttribute("aria-valuenow");
const overview = () => screen.getByRole("region", { name: "Run Overview" }).textContent;

describe("the Summary tab", () => {
  test("figures over the suite's current cases, the ring's segments and the five newest events", () => {
    renderSummary();
    expect(legend()).toEqual(["Passed 2 (40%)", "Failed 1 (20%)", "Blocked 0 (0%)", "No Run 1 (20%)"]);
    expect(progress()).toBe("80");
    expect(segments()).toEqual(["pass", "fail", "no_run"]);
    expect(screen.getByText("Total").previousSibling?.textContent).toBe("5");
    const recent = within(screen.getByRole("list", { name: "Recent activity" })).getAllByRole("listitem");
    expect(recent.map((item) => item.querySelector("p")?.textContent)).toEqual([
      "TC-GONE marked as Blocked",
      "TC-004 marked as N/A",
      "TC-003 marked as Fail",
      "TC-002 marked as Pass",
      "TC-001 marked as Pass",
    ]);
    expect(recent.map((item) => item.dataset.icon)).toEqual(["clock", "clock", "cross", "check", "check"]);
    expect(overview()).toContain("Last Updated—");
    expect(overview()).not.toContain("Notes");
  });

  test.each([
    { what: "a suite without cases", testSuite: makeSuite({ testCases: [] }), results: {}, shown: ["0 (0%)", "0", []] },
    { what: "a run of N/A only", testSuite: makeSuite({ testCases: makeCases(2) }), results: results({ "TC-001": "na", "TC-002": "na" }), shown: ["0 (0%)", "100", []] },
  ])("$what: zeros in the legend and only the faint ring", ({ testSuite, results: stored, shown }) => {
    renderSummary({ suite: testSuite, run: { ...run, results: stored } });
    const [legendFigure, percent, drawn] = shown;
    expect(legend().every((line) => line?.endsWith(legendFigure as string))).toBe(true);
    expect(progress()).toBe(percent);
    expect(segments()).toEqual(drawn);
  });

  test.each([
    { status: "in_progress" as const, buttons: ["Export Report", "Resume Execution"] },
    { status: "completed" as const, buttons: ["Export Report", "View Execution", "Reopen Run"] },
  ])("a run $status offers $buttons", async ({ status, buttons }) => {
    const { props, user } = renderSummary({ run: { ...run, status, completedAt: status === "completed" ? at(30) : null } });
    const header = screen.getByRole("banner");
    expect(within(header).getAllByRole("button").map((button) => button.textContent?.trim())).toEqual(["Executions", ...buttons]);
    await user.click(screen.getByRole("button", { name: buttons[1] }));
    expect(props.onResumeExecution).toHaveBeenCalledOnce();
  });
});

describe("the other tabs", () => {
  test("cases in suite order with their results; other runs newest first; every event; a new run opens on Summary", async () => {
    const older = makeRun({ id: "r0", suiteId: "s1", name: "First", status: "completed", startedAt: "2026-03-01T09:00:00.000Z", results: results({ "TC-001": "pass", "TC-GONE": "fail" }) });
    const newer = makeRun({ id: "r2", suiteId: "s1", name: "Third", startedAt: "2026-03-05T09:00:00.000Z", results: results({ "TC-001": "fail", "TC-002": "fail" }) });
    const { props, user, view } = renderSummary({ allRuns: [older, run, newer] });

    await user.click(screen.getByRole("tab", { name: "Test Cases (5)" }));
    const rows = within(screen.getByRole("table")).getAllByRole("row").slice(1) as HTMLTableRowElement[];
    expect(rows.map((row) => [row.cells[0].textContent, row.cells[4].textContent])).toEqual([
      ["TC-001", "Pass"],
      ["TC-002", "Pass"],
      ["TC-003", "Fail"],
      ["TC-004", "N/A"],
      ["TC-005", "No Run"],
    ]);

    await user.click(screen.getByRole("tab", { name: "History" }));
    const others = within(screen.getByRole("list", { name: "Other runs" })).getAllByRole("button");
    expect(others.map((button) => button.textContent)).toEqual([
      expect.stringMatching(/^Third.*In Progress0P \/ 2F$/),
      expect.stringMatching(/^First.*Completed1P \/ 0F$/),
    ]);
    await user.click(others[1]);
    expect(props.onSelectRun).toHaveBeenCalledWith(older);

    await user.click(screen.getByRole("tab", { name: "Activity" }));
    const events = within(screen.getByRole("list", { name: "Run events" })).getAllByRole("listitem");
    expect(events.map((item) => item.querySelector("p")?.textContent).at(-1)).toBe("Run started");
    expect(events).toHaveLength(6);

    view.rerender(<RunSummary {...props} run={older} />);
    expect(screen.getByRole("tab", { name: "Summary" }).getAttribute("aria-selected")).toBe("true");
  });

  test("without other runs the History tab says so", async () => {
    const { user } = renderSummary();
    await user.click(screen.getByRole("tab", { name: "History" }));
    expect(screen.getByText("No other runs for this suite yet.")).toBeTruthy();
  });
});

describe("Edit Run Details", () => {
  test("a name of spaces keeps the old name, the rest is stored as typed; an abandoned edit leaves nothing behind", async () => {
    const { props, user } = renderSummary({ run: { ...run, environment: "Staging", notes: "first\nsecond" } });
    expect(overview()).toContain("Notesfirst\nsecond");

    await user.click(screen.getByRole("button", { name: "Edit" }));
    let dialog = await screen.findByRole("dialog", { name: "Edit Run Details" });
    const field = (label: string) => within(dialog).getByLabelText(label) as HTMLInputElement;
    await user.clear(field("Assigned Tester"));
    await user.type(field("Assigned Tester"), "Someone");
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    await user.click(within(await screen.findByRole("alertdialog", { name: "Discard changes?" })).getByRole("button", { name: "Discard" }));

    await user.click(screen.getByRole("button", { name: "Edit" }));
    dialog = await screen.findByRole("dialog", { name: "Edit Run Details" });
    // An environment from outside the list stays as stored.
    expect([field("Assigned Tester").value, field("Environment").value]).toEqual(["Guest", "Staging"]);
    await user.clear(field("Test Run Name"));
    await user.type(field("Test Run Name"), "   ");
    await user.type(field("Build Number"), " 2.0 ");
    await user.selectOptions(field("Environment"), "UAT");
    await user.click(within(dialog).getByRole("button", { name: "Save Changes" }));
    await act(async () => {});

    expect(props.onSave).toHaveBeenCalledExactlyOnceWith({ ...run, environment: "UAT", notes: "first\nsecond", name: "Nightly", buildVersion: " 2.0 " });
    expect(mocks.toast.success).toHaveBeenCalledWith("Run details updated.");
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("Export Report", () => {
  test.each([
    { outcome: "saved", answer: () => Promise.resolve(true), success: ["Execution Summary Report exported."], error: [] },
    { outcome: "cancelled", answer: () => Promise.resolve(false), success: [], error: [] },
    { outcome: "failed", answer: () => Promise.reject(new Error("disk full")), success: [], error: ["Failed to export the report."] },
  ])("$outcome", async ({ answer, success, error }) => {
    let finish: () => void = () => {};
    mocks.exportExecutionReport.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)).then(answer));
    const { user } = renderSummary();
    const button = screen.getByRole("button", { name: "Export Report" }) as HTMLButtonElement;
    await user.click(button);
    await act(async () => {});
    expect(button.disabled).toBe(true);
    await act(async () => finish());
    expect(mocks.exportExecutionReport).toHaveBeenCalledExactlyOnceWith(run, suite);
    expect(mocks.toast.success.mock.calls.map(([text]) => text)).toEqual(success);
    expect(mocks.toast.error.mock.calls.map(([text]) => text)).toEqual(error);
    expect(button.disabled).toBe(false);
  });
});

