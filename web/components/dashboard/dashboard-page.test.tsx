// @vitest-environment happy-dom
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { settle } from "@/lib/testing/settle";
import { results } from "@/lib/executions/test-fixtures";
import type { TestSuite } from "@/lib/generation/types";
import { KANBAN_STORAGE_KEY } from "@/lib/kanban/cards";
import type { StorageProvider } from "@/lib/storage";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionRun } from "@/lib/types/execution";

const mocks = vi.hoisted(() => ({
  provider: undefined as unknown as StorageProvider,
  push: vi.fn(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }), usePathname: () => "/" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("next/link", () => ({
  default: ({ href, children, ...props }: { href: string; children: ReactNode }) => (
    <a href={href} {...props}>
      {children}
    </a>
  ),
}));

let host: SqliteHost;
beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = await startSqliteHost();
  mocks.provider = host.provider();
});
afterEach(() => {
  host.remove();
  vi.clearAllMocks();
});

async function renderDashboard({ suites = [], runs = [], activity = [] }: { suites?: TestSuite[]; runs?: ExecutionRun[]; activity?: string[] }) {
  for (const suite of [...suites].reverse()) await mocks.provider.saveTestSuite(suite);
  for (const run of runs) await mocks.provider.saveExecutionRun(run);
  for (const message of activity) await mocks.provider.logActivity(message);
  const { default: DashboardPage } = await import("@/app/page");
  render(<DashboardPage />);
  await settle();
  return userEvent.setup();
}

// The query that reads every suite whole: the dashboard's figures need only
// the suites' summaries.
const wholeListReads = () => host.statements.filter((statement) => statement.query.startsWith("SELECT data FROM test_suites WHERE user_email")).length;
const storedSuite = async (id: string) => (await mocks.provider.listTestSuites()).find((suite) => suite.id === id);
const logged = async () => (await mocks.provider.listActivity()).entries.map((entry) => entry.message);
const suitesTable = () => screen.getByRole("table", { name: "Recent test suites" });
const featureNames = () =>
  [...suitesTable().querySelectorAll("tbody tr[data-suite-id]")].map((row) => row.querySelector("td")?.textContent);

describe("the dashboard", () => {
  test("shows the figures of the stores and of the board", async () => {
    localStorage.setItem(
      KANBAN_STORAGE_KEY,
      JSON.stringify([
        { id: "k1", title: "Triage", column: "todo" },
        { id: "k2", title: "Gone", column: "todo", deletedAt: "2026-01-01T00:00:00.000Z" },
      ]),
    );
    await renderDashboard({
      suites: [makeSuite({ id: "s1", featureName: "Login", testCases: makeCases(3) })],
      runs: [makeRun({ id: "r1", suiteId: "s1", name: "Login Run 1", results: results({ "TC-001": "pass" }) })],
    });
    const tiles = [...document.querySelectorAll("[data-stat]")].map((tile) => tile.textContent);
    expect(tiles).toEqual(["1Test Suites", "3Test Cases", "1Test Executions", "1Kanban Tasks"]);
    const run = screen.getByRole("link", { name: /Login Run 1/ });
    expect(run.getAttribute("href")).toBe("/executor?run=r1");
    expect(within(run).getByText("1/3 executed")).toBeTruthy();
    expect(screen.getByText("Welcome back")).toBeTruthy();
    // Nothing flaky: the widget is not there at all.
    expect(screen.queryByText("Flaky Tests Detected")).toBeNull();
    expect(wholeListReads()).toBe(0);
  });

  test("renaming to spaces changes nothing; a real name is saved and logged", async () => {
    const user = await renderDashboard({ suites: [makeSuite({ id: "s1", featureName: "Login", testCases: makeCases(2) })] });
    const rename = async (typed: string) => {
      await user.click(screen.getByRole("button", { name: "More actions for Login" }));
      await user.click(await screen.findByRole("menuitem", { name: "Rename" }));
      const field = await screen.findByRole("textbox", { name: "Feature name" });
      expect(field).toBe(document.activeElement);
      await user.clear(field);
      await user.type(field, typed);
      await user.click(screen.getByRole("button", { name: "Save" }));
      await settle();
    };
    await rename("   ");
    expect(featureNames()).toEqual(["Login"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await rename(" Sign in ");
    expect(featureNames()).toEqual(["Sign in"]);
    expect((await storedSuite("s1"))?.featureName).toBe("Sign in");
    expect(await logged()).toEqual(['Renamed Test Suite "Login" to "Sign in"']);
  });

  test("a duplicate is stored at the top with every case; moving to the bin asks first", async () => {
    const user = await renderDashboard({ suites: [makeSuite({ id: "s1", featureName: "Login", testCases: makeCases(1) })] });
    await user.click(screen.getByRole("button", { name: "More actions for Login" }));
    await user.click(await screen.findByRole("menuitem", { name: "Duplicate" }));
    await settle();
    expect(featureNames()).toEqual(["Login (Copy)", "Login"]);
    // The copy read its suite by id, not the whole list.
    expect(wholeListReads()).toBe(0);
    const stored = await mocks.provider.listTestSuites();
    expect(stored.find((suite) => suite.featureName === "Login (Copy)")?.testCases).toHaveLength(1);

    await user.click(screen.getByRole("button", { name: "More actions for Login" }));
    await user.click(await screen.findByRole("menuitem", { name: "Move to Recycle Bin" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText(/^"Login" and its 1 test case will move/)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Move to Recycle Bin" }));
    await settle();
    expect(featureNames()).toEqual(["Login (Copy)"]);
    expect((await storedSuite("s1"))?.deletedAt).toBeTruthy();
    expect(await logged()).toEqual(['Moved Test Suite "Login" to Recycle Bin', 'Duplicated Test Suite "Login"']);
  });

  test("with no suite, a running generation is the only row", async () => {
    const { generateSessionStore } = await import("@/lib/stores/generate-session-store");
    const { EMPTY_GENERATE_FORM } = await import("@/lib/generation/types");
    act(() => {
      generateSessionStore.setForm({ ...EMPTY_GENERATE_FORM, featureName: " Cart ", module: "" });
      generateSessionStore.startGenerating();
    });
    try {
      await renderDashboard({});
      const row = document.querySelector<HTMLElement>("[data-slot=generating-suite-row]")!;
      // The seconds count from the start; a slow render may already show 1s or more.
      expect(row.textContent).toMatch(/^CartGenerating\.\.\.\d+s$/);
      expect(featureNames()).toEqual([]);
      expect(screen.queryByText("No test suites yet")).toBeNull();
    } finally {
      act(() => generateSessionStore.stopGenerating());
    }
    expect(screen.getByText("No test suites yet")).toBeTruthy();
  });

  test("Clear empties the log after asking, and says so", async () => {
    const user = await renderDashboard({ activity: ["Exported \"Login\" as CSV"] });
    expect(within(screen.getByRole("list", { name: "Recent activity" })).getAllByRole("listitem")).toHaveLength(1);
    await user.click(screen.getByRole("button", { name: "Clear" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Clear recent activity?")).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Clear" }));
    await settle();
    expect(screen.getByText("Nothing yet")).toBeTruthy();
    expect(mocks.toast.success).toHaveBeenCalledWith("Activity cleared.");
    expect(await logged()).toEqual([]);
  });
});
