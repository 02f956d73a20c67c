// @vitest-environment happy-dom
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { StorageProvider } from "@/lib/storage";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));

// Local time, so the dates hold in any time zone.
const NOW = new Date(2026, 0, 15, 12, 0, 0);
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const EMPTY = "Nothing yet — actions like generating or exporting a suite will show up here.";

let host: SqliteHost;
// The time the provider stamps on the next entry.
let stamp = NOW.toISOString();
beforeEach(async () => {
  vi.resetModules();
  // Only the clock: the database and the stores still run on real timers.
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  host = await startSqliteHost();
  stamp = NOW.toISOString();
  current.provider = host.provider({ now: () => stamp });
});
afterEach(() => {
  vi.useRealTimers();
  host.remove();
});

async function settle() {
  await act(async () => {
    for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function seed(message: string, msAgo: number) {
  stamp = new Date(NOW.getTime() - msAgo).toISOString();
  await current.provider.logActivity(message);
}

async function renderPage() {
  const { ActivityPage } = await import("./activity-page");
  const view = render(<ActivityPage />);
  await settle();
  return view;
}

function rows(): string[][] {
  const list = screen.getByRole("list", { name: "Activity entries" });
  return within(list)
    .getAllByRole("listitem")
    .map((row) => Array.from(row.querySelectorAll("p"), (line) => line.textContent ?? ""));
}

describe("the activity page", () => {
  test("shows six placeholder rows until the log has loaded, then the empty text", async () => {
    const { ActivityPage } = await import("./activity-page");
    render(<ActivityPage />);
    expect(screen.getByRole("heading", { name: "Activity" })).toBeTruthy();
    expect(screen.getByText("Everything that's happened, most recent first.")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "All Activity" })).toBeTruthy();
    const placeholders = screen.getByRole("list", { name: "Loading activity" });
    expect(within(placeholders).getAllByRole("listitem")).toHaveLength(6);
    expect(screen.queryByText(EMPTY)).toBeNull();

    await settle();
    expect(screen.getByText(EMPTY)).toBeTruthy();
    expect(screen.queryByRole("list", { name: "Loading activity" })).toBeNull();
  });

  test("lists the entries newest first with the time since each", async () => {
    const entries: Array<[string, number, string]> = [
      ['Exported "Login" as JSON', -HOUR, "Just now"],
      ['Created Test Suite "Login"', 59_000, "Just now"],
      ["Added Test Case TC-002", MINUTE, "1m ago"],
      ["Deleted Test Case TC-001", 59 * MINUTE, "59m ago"],
      ['Renamed Test Suite "A" to "B"', HOUR, "1h ago"],
      ['Restored Test Suite "A"', 23 * HOUR + 59 * MINUTE, "23h ago"],
      ['Moved Test Suite "A" to Recycle Bin', 24 * HOUR, "Jan-14-2026"],
      ['Imported Test Suite "A"', 40 * 24 * HOUR, "Dec-06-2025"],
    ];
    // Stored oldest first; the page shows the log newest first.
    for (const [message, ago] of [...entries].reverse()) await seed(message, ago);
    await renderPage();
    expect(rows()).toEqual(entries.map(([message, , time]) => [message, time]));
  });

  test("shows a suite that was never logged as generated, beside a full log", async () => {
    for (let i = 0; i < 30; i++) await seed(`Added Test Case TC-${i}`, (i + 1) * MINUTE);
    await current.provider.saveTestSuite(makeSuite({ id: "s-new", featureName: "Checkout", createdAt: NOW.toISOString() }));
    await renderPage();
    const shown = rows();
    expect(shown).toHaveLength(31);
    expect(shown[0]).toEqual(['Generated "Checkout"', "Just now"]);
  });

  test("an entry logged on another page is there when the user comes back", async () => {
    await seed('Created Test Suite "Login"', 5 * MINUTE);
    const first = await renderPage();
    expect(rows()).toEqual([['Created Test Suite "Login"', "5m ago"]]);
    first.unmount();

    const { logActivity } = await import("@/lib/stores/activity-store");
    stamp = NOW.toISOString();
    logActivity('Duplicated Test Suite "Login"');
    await settle();
    vi.setSystemTime(NOW.getTime() + 2 * MINUTE);
    await renderPage();
    expect(rows()).toEqual([
      ['Duplicated Test Suite "Login"', "2m ago"],
      ['Created Test Suite "Login"', "7m ago"],
    ]);
  });

  test("an entry logged while the page is open shows up without a reload", async () => {
    await renderPage();
    const { logActivity } = await import("@/lib/stores/activity-store");
    logActivity('Exported Test Plan for "Login"');
    await settle();
    expect(rows()).toEqual([['Exported Test Plan for "Login"', "Just now"]]);
  });

  test("a failed load shows the failure instead of the placeholders, and Retry loads the log", async () => {
    await seed('Created Test Suite "Login"', 5 * MINUTE);
    const select = host.bridge.replies.get("plugin:sql|select")!;
    host.bridge.replies.set("plugin:sql|select", () => {
      throw new Error("error returned from database: (code: 5) database is locked");
    });
    await renderPage();
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("Couldn't load your activity.");
    expect(alert.textContent).toContain("database is locked");
    expect(screen.queryByRole("list", { name: "Loading activity" })).toBeNull();

    host.bridge.replies.set("plugin:sql|select", select);
    await userEvent.click(within(alert).getByRole("button", { name: "Retry" }));
    await settle();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(rows()).toEqual([['Created Test Suite "Login"', "5m ago"]]);
  });
});
