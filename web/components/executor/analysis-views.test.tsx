// @vitest-environment happy-dom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { cloneElement, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { entry, results } from "@/lib/executions/test-fixtures";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase } from "@/lib/suites/test-fixtures";
import type { ExecutionResult, ExecutionRun } from "@/lib/types/execution";
import { DefectsView } from "./defects-view";
import { RiskView } from "./risk-view";
import { TrendsView } from "./trends-view";

const stores = vi.hoisted(() => ({
  suites: [] as TestSuite[],
  runs: [] as ExecutionRun[],
  loaded: true,
  openExternalUrl: vi.fn(() => Promise.resolve()),
}));
vi.mock("@/lib/stores/use-test-suites", async () => {
  const { summarizeSuite } = await import("@/lib/storage/types");
  const state = () => ({ loaded: stores.loaded, status: stores.loaded ? "ready" : "loading", error: undefined, retry: vi.fn() });
  return {
    useTestSuites: () => ({ testSuites: stores.suites, ...state() }),
    useTestSuiteSummaries: () => ({ summaries: stores.suites.map(summarizeSuite), ...state() }),
  };
});
vi.mock("@/lib/stores/use-execution-runs", () => ({
  useExecutionRuns: () => ({ executionRuns: stores.runs, loaded: stores.loaded }),
}));
vi.mock("@/lib/host/external-url", () => ({ openExternalUrl: stores.openExternalUrl }));
// The page's charts measure their box, which a test document does not lay out.
vi.mock("recharts", async (importOriginal) => {
  const actual = await importOriginal<typeof import("recharts")>();
  return {
    ...actual,
    ResponsiveContainer: ({ children }: { children: ReactElement<{ width?: number; height?: number }> }) => cloneElement(children, { width: 600, height: 240 }),
  };
});

beforeEach(() => {
  stores.suites = [];
  stores.runs = [];
  stores.loaded = true;
});
afterEach(() => vi.clearAllMocks());

const show = (view: ReactElement) => {
  render(<TooltipProvider delay={0}>{view}</TooltipProvider>);
  return userEvent.setup();
};
const caseOf = (id: string, overrides: Partial<TestCase> = {}): TestCase => ({ ...makeCase(id), title: `Case ${id}`, ...overrides });
let day = 0;
const completed = (suiteId: string, byId: Record<string, ExecutionResult>, overrides: Partial<ExecutionRun> = {}) => {
  day++;
  return makeRun({ id: `run-${day}`, suiteId, status: "completed", startedAt: new Date(Date.UTC(2026, 0, day, 12)).toISOString(), results: results(byId), ...overrides });
};
const rowTexts = (table: HTMLElement) =>
  within(table)
    .getAllByRole("row")
    .slice(1)
    .map((row) => within(row).getAllByRole("cell").map((cell) => cell.textContent));

describe("Trends", () => {
  const checkout = makeSuite({ id: "s1", featureName: "Checkout", testCases: [caseOf("A"), caseOf("B"), caseOf("C")] });
  const login = makeSuite({ id: "s2", featureName: "Login", testCases: [caseOf("A")] });

  test("waits for both stores", () => {
    stores.loaded = false;
    show(<TrendsView onBack={vi.fn()} initialSuiteId={null} />);
    expect(screen.getByLabelText("Loading trends")).toBeTruthy();
  });

  test("without a completed run there is nothing to chart; the select asks for a suite", () => {
    stores.suites = [checkout];
    stores.runs = [makeRun({ suiteId: "s1", status: "in_progress" })];
    show(<TrendsView onBack={vi.fn()} initialSuiteId={null} />);
    expect(screen.getByText("Complete at least one execution run to see trends here.")).toBeTruthy();
    expect((screen.getByRole("combobox", { name: "Suite" }) as HTMLSelectElement).selectedOptions[0].textContent).toBe("Select a suite");
  });

  test("one live run is too few: an archived second run does not count, but the suite is offered", () => {
    stores.suites = [checkout];
    stores.runs = [completed("s1", { A: "pass" }), completed("s1", { A: "fail" }, { archivedAt: "2026-02-01T00:00:00.000Z" })];
    show(<TrendsView onBack={vi.fn()} initialSuiteId={null} />);
    expect(screen.getByText("Complete at least 2 runs of this suite to see pass rate trends.")).toBeTruthy();
    expect(within(screen.getByRole("combobox", { name: "Suite" })).getAllByRole("option").map((o) => o.textContent)).toEqual(["Checkout"]);
  });

  test("charts each run's pass rate and lists flips, flaky first", async () => {
    stores.suites = [login, checkout];
    stores.runs = [
      completed("s1", { A: "pass", B: "fail", C: "blocked" }),
      completed("s1", { A: "fail", B: "fail", C: "blocked" }),
      completed("s1", { A: "pass", B: "pass", C: "blocked" }),
      completed("s2", { A: "pass" }),
    ].reverse();
    show(<TrendsView onBack={vi.fn()} initialSuiteId="s1" />);
    const chart = screen.getByRole("region", { name: "Pass Rate Over Time" });
    expect(within(chart).getByText("3 completed runs")).toBeTruthy();
    expect(["#1", "#2", "#3", "0%", "100%"].every((tick) => within(chart).queryByText(tick))).toBe(true);
    expect(chart.querySelectorAll(".recharts-line-dots circle")).toHaveLength(3);

    const flaky = screen.getByRole("region", { name: "Flaky Tests" });
    expect(flaky.querySelector("[data-slot=flaky-count]")?.textContent).toBe("1");
    expect(rowTexts(within(flaky).getByRole("table"))).toEqual([
      ["Case A", "Pass", "2", "1", "2", "Flaky"],
      ["Case B", "Pass", "1", "2", "1", "Stable"],
    ]);
  });

  test("the select switches suites; a suite without graded results says so", async () => {
    const other = makeSuite({ id: "s3", featureName: "Search", testCases: [caseOf("A")] });
    stores.suites = [checkout, other];
    stores.runs = [completed("s1", { A: "pass" }), completed("s1", { A: "pass" }), completed("s3", { A: "na" }), completed("s3", { A: "blocked" })];
    const user = show(<TrendsView onBack={vi.fn()} initialSuiteId={null} />);
    expect(screen.queryByText("No graded test case results yet for this suite.")).toBeNull();
    await user.selectOptions(screen.getByRole("combobox", { name: "Suite" }), "Search");
    expect(screen.getByText("No graded test case results yet for this suite.")).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Flaky Tests" })?.querySelector("[data-slot=flaky-count]")).toBeNull();
  });
});

describe("Defects", () => {
  const filed = (id: string, defectRef: string, executedAt: string) => ({ ...entry(id, "fail", executedAt), defectRef });
  const now = Date.now();
  const ago = (days: number) => new Date(now - days * 86_400_000).toISOString();
  const checkout = makeSuite({ id: "s1", featureName: "Checkout", module: "Payments", testCases: [caseOf("A", { severity: "Critical" }), caseOf("B")] });
  const twin = makeSuite({ id: "s2", featureName: "Checkout", module: "Cart", testCases: [caseOf("A", { severity: "Major" })] });

  test("with no reference at all", () => {
    stores.suites = [checkout];
    stores.runs = [completed("s1", { A: "fail" })];
    show(<DefectsView onBack={vi.fn()} />);
    expect(screen.getByText("No defects filed yet. File a bug from a failed test case to see it here.")).toBeTruthy();
  });

  test("tiles, breakdowns, the weekly chart and the recent list with links for parsed references only", async () => {
    stores.suites = [checkout, twin];
    stores.runs = [
      makeRun({ id: "r1", suiteId: "s1", results: { A: filed("A", "PROJ-7 (https://t.example/7), PROJ-8 (https://t.example/8)", ago(0.1)), B: filed("B", "BUG-123", ago(3)) } }),
      makeRun({ id: "r2", suiteId: "s2", archivedAt: ago(1), results: { A: filed("A", "X-1", ago(70)) } }),
    ];
    const user = show(<DefectsView onBack={vi.fn()} />);
    const tiles = within(screen.getByRole("list", { name: "Defect figures" })).getAllByRole("listitem").map((tile) => tile.textContent);
    expect(tiles[0]).toBe("Total Defects3");
    expect(tiles[2]).toBe("Suites Affected2");
    expect(within(screen.getByRole("region", { name: "By Suite" })).getByRole("listitem").textContent).toBe("Checkout3");

    const chart = screen.getByRole("region", { name: "Defects Filed, Last 8 Weeks" });
    // The 70-day-old one is in no bar; the others in one or two of the last weeks.
    expect(chart.querySelectorAll(".recharts-bar-rectangle path").length).toBeGreaterThan(0);

    const recent = within(screen.getByRole("region", { name: "Recent Defects" }));
    const rows = rowTexts(recent.getByRole("table"));
    expect(rows.map((row) => row[3])).toEqual(["Today", expect.not.stringMatching("Today"), expect.any(String)]);
    expect(recent.getAllByRole("link").map((link) => [link.textContent, link.getAttribute("href")])).toEqual([
      ["PROJ-7", "https://t.example/7"],
      ["PROJ-8", "https://t.example/8"],
    ]);
    expect(rows[1][4]).toBe("BUG-123");
    await user.click(recent.getByRole("link", { name: "PROJ-8" }));
    expect(stores.openExternalUrl).toHaveBeenCalledWith("https://t.example/8");
  });

  test("filters narrow every figure; Clear filters resets them all", async () => {
    stores.suites = [checkout, twin];
    stores.runs = [makeRun({ suiteId: "s1", results: { A: filed("A", "X-1", ago(1)) } }), makeRun({ id: "r2", suiteId: "s2", results: { A: filed("A", "X-2", ago(2)) } })];
    const user = show(<DefectsView onBack={vi.fn()} />);
    expect(screen.queryByRole("button", { name: "Clear filters" })).toBeNull();
    await user.selectOptions(screen.getByRole("combobox", { name: "Module" }), "Cart");
    expect(screen.getByText("Total Defects").nextSibling?.textContent).toBe("1");
    await user.selectOptions(screen.getByRole("combobox", { name: "Severity" }), "Critical");
    expect(screen.getByText("No defects match these filters.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(screen.getByText("Total Defects").nextSibling?.textContent).toBe("2");
    expect((screen.getByRole("combobox", { name: "Module" }) as HTMLSelectElement).value).toBe("all");
  });

  test("shows the newest 20 of more", () => {
    const many = Object.fromEntries(Array.from({ length: 21 }, (_, i) => [`C${i}`, filed(`C${i}`, `K-${i}`, ago(i))]));
    stores.suites = [makeSuite({ id: "s1", testCases: Object.keys(many).map((id) => caseOf(id)) })];
    stores.runs = [makeRun({ suiteId: "s1", results: many })];
    show(<DefectsView onBack={vi.fn()} />);
    const recent = within(screen.getByRole("region", { name: "Recent Defects" }));
    expect(recent.getByText("Showing 20 of 21")).toBeTruthy();
    expect(rowTexts(recent.getByRole("table"))[0][0]).toBe("Case C0");
  });
});

describe("Risk", () => {
  test("with no test case at all", () => {
    stores.suites = [makeSuite({ id: "s1", testCases: [] })];
    show(<RiskView onBack={vi.fn()} />);
    expect(screen.getByText("No test cases yet. Generate a suite to see risk rankings here.")).toBeTruthy();
    expect(screen.queryByRole("combobox", { name: "Suite" })).toBeNull();
  });

  test("heat map cells carry count, colour and tooltip; the table ranks the top 25", async () => {
    const cases = Array.from({ length: 25 }, (_, i) => caseOf(`T${i}`, { severity: "Trivial", priority: "Low" }));
    stores.suites = [
      makeSuite({ id: "s1", featureName: "Checkout", module: "Payments", testCases: [caseOf("A", { severity: "Critical", priority: "High" }), caseOf("B", { severity: "Minor", priority: "Low" })] }),
      makeSuite({ id: "s2", featureName: "Bulk", module: "", testCases: cases }),
    ];
    stores.runs = [completed("s1", { A: "pass" }), completed("s1", { A: "fail" })];
    const user = show(<RiskView onBack={vi.fn()} />);

    const map = screen.getByRole("table", { name: "Risk by module and severity" });
    expect(within(map).getAllByRole("rowheader").map((cell) => cell.textContent)).toEqual(["", "Payments"]);
    const hottest = within(map).getByRole("cell", { name: "1 test case, avg score 20.4" });
    expect(hottest.textContent).toBe("1");
    const fill = hottest.querySelector<HTMLElement>("[data-slot=heat-fill]");
    expect([fill?.style.background.replace(/\s/g, ""), fill?.style.opacity]).toEqual(["rgb(239,68,68)", "0.6"]);
    expect(within(map).getByRole("cell", { name: "25 test cases, avg score 1.0" })).toBeTruthy();
    expect(within(map).getAllByRole("cell", { name: "No test cases" })).toHaveLength(5);
    act(() => fireEvent.focus(hottest));
    expect(await screen.findByText("1 test case, avg score 20.4", { selector: "[data-slot=tooltip-content]" })).toBeTruthy();

    const top = within(screen.getByRole("region", { name: "Highest Risk Test Cases" }));
    expect(top.getByText("Showing top 25 of 27")).toBeTruthy();
    const rows = rowTexts(top.getByRole("table"));
    expect(rows).toHaveLength(25);
    expect(rows.slice(0, 3)).toEqual([
      ["Case A", "Checkout", "Critical", "High", "50%", "2"],
      ["Case B", "Checkout", "Minor", "Low", "No runs", "0"],
      ["Case T0", "Bulk", "Trivial", "Low", "No runs", "0"],
    ]);

    await user.selectOptions(screen.getByRole("combobox", { name: "Suite" }), "Checkout");
    expect(rowTexts(top.getByRole("table"))).toHaveLength(2);
    expect(top.queryByText(/Showing top/)).toBeNull();
    expect(within(map).queryByRole("cell", { name: /25 test cases/ })).toBeNull();
  });
});
