// @vitest-environment happy-dom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { flushPendingWrites } from "@/lib/host/pending-writes";
import { results } from "@/lib/executions/test-fixtures";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCases } from "@/lib/suites/test-fixtures";
import type { ExecutionRun } from "@/lib/types/execution";
import type { TestSuite } from "@/lib/generation/types";
import type { FileBugDialogProps } from "./file-bug-dialog";
import { RunWorkspace } from "./run-workspace";

const mocks = vi.hoisted(() => ({ openExternalUrl: vi.fn(() => Promise.resolve()), filed: 0 }));
vi.mock("@/lib/stores/use-evidence", () => ({
  useEvidence: () => ({
    evidenceItems: [{ id: "ev-1", name: "login.png", thumbnailDataUrl: null }],
    evidenceCases: [],
  }),
}));
vi.mock("@/lib/host/external-url", () => ({ openExternalUrl: mocks.openExternalUrl }));
// Files a bug each time it is asked to, as the real dialog reports one.
vi.mock("./file-bug-dialog", () => ({
  FileBugDialog: ({ open, onFiled }: FileBugDialogProps) =>
    open ? (
      <div role="dialog">
        <button type="button" onClick={() => onFiled?.(`BUG-${++mocks.filed} (https://jira.example.com/b/${mocks.filed})`)}>
          File it
        </button>
      </div>
    ) : null,
}));

const T0 = new Date("2026-05-01T09:00:00.000Z").getTime();
beforeEach(() => {
  // Testing Library waits out a zero timeout after each event, and only knows
  // to advance fake timers through a global `jest`.
  vi.stubGlobal("jest", { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) });
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(T0);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

const suite = makeSuite({ id: "s1", testCases: makeCases(3) });
const [first, second, third] = suite.testCases.map((testCase) => testCase.id);

// The page's part: every save lands in the store and comes back as the run.
function renderRun({ run = makeRun({ suiteId: "s1" }), ofSuite = suite, allRuns = [] as ExecutionRun[], refuse = { writes: false } } = {}) {
  const saved: ExecutionRun[] = [];
  let landed = run;
  const onComplete = vi.fn();
  const onOpenSummary = vi.fn();
  let leave: () => void = () => {};
  function Page({ initial, of }: { initial: ExecutionRun; of: TestSuite }) {
    const [current, setCurrent] = useState(initial);
    const [shown, setShown] = useState(true);
    leave = () => setShown(false);
    if (!shown) return <p>Elsewhere</p>;
    return (
      <RunWorkspace
        run={current}
        suite={of}
        allRuns={allRuns}
        onSave={(next) => {
          saved.push(next);
          setCurrent(next);
          if (!refuse.writes) {
            landed = next;
            return Promise.resolve(true);
          }
          // As the store: a refused write reads back what is stored.
          return Promise.resolve(false).finally(() => setCurrent({ ...landed }));
        }}
        onComplete={onComplete}
        onReopen={() => setCurrent((value) => ({ ...value, status: "in_progress", completedAt: null }))}
        onOpenSummary={onOpenSummary}
        onBackHome={() => {}}
      />
    );
  }
  render(
    <TooltipProvider delay={0}>
      <Page initial={run} of={ofSuite} />
    </TooltipProvider>,
  );
  const user = userEvent.setup({ delay: null });
  return { user, saved, onComplete, onOpenSummary, leave: () => act(() => leave()) };
}

const press = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key, ...init });
const selectedRow = () => screen.getByRole("list", { name: "Test cases" }).querySelector("[aria-current=true]")?.getAttribute("data-case-id");
const button = (name: string) => screen.getByRole("button", { name });
const tab = (name: RegExp) => screen.getByRole("tab", { name });
const stored = (saved: ExecutionRun[], id: string) => saved.at(-1)?.results[id];

describe("recording and saving", () => {
  test("F stores the result at once; typed text is stored on Next Test, with that save's time; the tab stays", async () => {
    const { user, saved } = renderRun();
    press("f");
    expect(saved).toHaveLength(1);
    expect(stored(saved, first)).toMatchObject({ result: "fail", actualResult: "", executedAt: new Date(T0).toISOString() });
    expect(within(screen.getByRole("region", { name: "Selected test case" })).getByText("Fail")).toBeTruthy();

    await user.click(tab(/^Steps/));
    await user.type(screen.getByRole("textbox", { name: "Actual Result (Overall)" }), "Error 500");
    expect(saved).toHaveLength(1);
    vi.setSystemTime(T0 + 5_000);
    await user.click(button("Next Test"));
    expect(saved).toHaveLength(2);
    expect(stored(saved, first)).toMatchObject({ result: "fail", actualResult: "Error 500", executedAt: new Date(T0 + 5_000).toISOString() });
    expect(selectedRow()).toBe(second);
    expect(tab(/^Steps/).getAttribute("aria-selected")).toBe("true");
    // Counted from the stored run; the row shows its result.
    expect(within(screen.getByRole("list", { name: "Run counts" })).getByText("Failed").closest("li")?.textContent).toBe("1 Failed");
    expect(screen.getByText("33% Complete")).toBeTruthy();
  });

  test("a step result is autosaved once, 30 s after the last edit, with the latest text", async () => {
    const { user, saved } = renderRun();
    await user.click(tab(/^Steps/));
    const step = screen.getByRole("textbox", { name: "Actual result of step 2" });
    await user.type(step, "Spinner");
    act(() => vi.advanceTimersByTime(29_000));
    await user.type(step, " forever");
    act(() => vi.advanceTimersByTime(29_000));
    expect(saved).toHaveLength(0);
    act(() => vi.advanceTimersByTime(1_000));
    expect(saved).toHaveLength(1);
    expect(stored(saved, first)?.stepResults).toEqual([{ stepIndex: 1, actual: "Spinner forever" }]);
    act(() => vi.advanceTimersByTime(60_000));
    expect(saved).toHaveLength(1);
  });

  test("Save Draft and Ctrl+S store the draft and cancel the autosave; a pass recorded with pending text stores both", async () => {
    const { user, saved } = renderRun();
    await user.click(tab(/^Notes/));
    const notes = screen.getByRole("textbox", { name: "Notes" });
    await user.type(notes, "Slow");
    await user.click(button("Save Draft"));
    expect(stored(saved, first)).toMatchObject({ notes: "Slow", result: "no_run" });
    act(() => vi.advanceTimersByTime(30_000));
    expect(saved).toHaveLength(1);

    await user.type(notes, " page");
    act(() => (document.activeElement as HTMLElement).blur());
    press("s", { ctrlKey: true });
    expect(stored(saved, first)?.notes).toBe("Slow page");
    await user.type(notes, "!");
    act(() => (document.activeElement as HTMLElement).blur());
    press("P");
    expect(saved).toHaveLength(3);
    expect(stored(saved, first)).toMatchObject({ notes: "Slow page!", result: "pass" });
  });

  test("keys typed into a text box stay text: P types a p and Ctrl+S stores nothing", async () => {
    const { user, saved } = renderRun();
    await user.click(tab(/^Notes/));
    const notes = screen.getByRole("textbox", { name: "Notes" });
    await user.type(notes, "p");
    const event = new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true, cancelable: true });
    notes.dispatchEvent(event);
    expect((notes as HTMLTextAreaElement).value).toBe("p");
    expect(saved).toHaveLength(0);
    // The browser's own save is suppressed all the same.
    expect(event.defaultPrevented).toBe(true);
  });

  test("Complete Run stores unsaved text and completes with the run as stored", async () => {
    const { user, saved, onComplete } = renderRun();
    press("b");
    await user.click(tab(/^Steps/));
    await user.type(screen.getByRole("textbox", { name: "Actual Result (Overall)" }), "Blocked by login");
    await user.click(button("Complete Run"));
    expect(saved).toHaveLength(2);
    expect(onComplete).toHaveBeenCalledWith(saved[1]);
    expect(saved[1].results[first]).toMatchObject({ result: "blocked", actualResult: "Blocked by login" });
  });

  test.each([
    { description: "Run Details", leave: async (ctx: ReturnType<typeof renderRun>) => ctx.user.click(button("Run Details")) },
    { description: "the screen going away", leave: async (ctx: ReturnType<typeof renderRun>) => ctx.leave() },
    { description: "the window closing", leave: async () => void act(() => window.dispatchEvent(new Event("pagehide"))) },
  ])("typed text is stored on leaving by $description", async ({ leave }) => {
    const ctx = renderRun();
    await ctx.user.click(tab(/^Notes/));
    await ctx.user.type(screen.getByRole("textbox", { name: "Defect Reference" }), "BUG-9");
    await leave(ctx);
    expect(ctx.saved).toHaveLength(1);
    expect(stored(ctx.saved, first)?.defectRef).toBe("BUG-9");
    act(() => vi.advanceTimersByTime(30_000));
    expect(ctx.saved).toHaveLength(1);
  });
});

test("typed text whose write is refused stays on screen and is written again when the window closes", async () => {
  const refuse = { writes: true };
  const ctx = renderRun({ refuse });
  await ctx.user.click(tab(/^Notes/));
  await ctx.user.type(screen.getByRole("textbox", { name: "Defect Reference" }), "BUG-9");
  await ctx.user.click(button("Save Draft"));
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(ctx.saved).toHaveLength(1);
  expect((screen.getByRole("textbox", { name: "Defect Reference" }) as HTMLInputElement).value).toBe("BUG-9");

  refuse.writes = false;
  await act(() => flushPendingWrites());
  expect(ctx.saved).toHaveLength(2);
  expect(stored(ctx.saved, first)?.defectRef).toBe("BUG-9");
  await act(() => flushPendingWrites());
  expect(ctx.saved).toHaveLength(2);
});

describe("moving through the cases", () => {
  test("Enter walks the filtered list, wrapping; picking a case opens Details; a search matching nothing stops Enter", async () => {
    const { user, saved } = renderRun();
    await user.type(screen.getByRole("textbox", { name: "Search test cases" }), "3");
    act(() => (document.activeElement as HTMLElement).blur());
    press("Enter");
    expect(selectedRow()).toBe(third);
    await user.click(tab(/^History/));
    act(() => (document.activeElement as HTMLElement).blur());
    press("Enter");
    expect(selectedRow()).toBe(third);

    await user.clear(screen.getByRole("textbox", { name: "Search test cases" }));
    await user.click(screen.getByRole("button", { name: new RegExp(second) }));
    expect(selectedRow()).toBe(second);
    expect(tab(/^Details/).getAttribute("aria-selected")).toBe("true");

    await user.type(screen.getByRole("textbox", { name: "Search test cases" }), "nothing like it");
    act(() => (document.activeElement as HTMLElement).blur());
    press("Enter");
    expect(screen.getByText("No test cases match.")).toBeTruthy();
    expect(saved).toHaveLength(0);
  });

  test("a case never saved shows No Run and an empty draft; switching back shows what was stored", async () => {
    const { user } = renderRun({ run: makeRun({ suiteId: "s1", results: results({ [second]: "pass" }) }) });
    await user.click(tab(/^Notes/));
    await user.type(screen.getByRole("textbox", { name: "Notes" }), "first notes");
    await user.click(screen.getByRole("button", { name: new RegExp(second) }));
    const region = screen.getByRole("region", { name: "Selected test case" });
    expect(within(region).getByText("Pass")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: new RegExp(third) }));
    expect(within(region).getByText("No Run")).toBeTruthy();
    await user.click(tab(/^Notes/));
    expect((screen.getByRole("textbox", { name: "Notes" }) as HTMLTextAreaElement).value).toBe("");
    await user.click(screen.getByRole("button", { name: new RegExp(first) }));
    await user.click(tab(/^Notes/));
    expect((screen.getByRole("textbox", { name: "Notes" }) as HTMLTextAreaElement).value).toBe("first notes");
  });
});

describe("notes, evidence and history", () => {
  test("a failed case files bugs; two filed bugs give two items and two Open links that open outside", async () => {
    const { user, saved } = renderRun();
    press("f");
    await user.click(tab(/^Notes/));
    await user.click(screen.getByRole("button", { name: /^File Bug Report/ }));
    await user.click(button("File it"));
    await user.click(button("File it"));
    const refs = (screen.getByRole("textbox", { name: "Defect Reference" }) as HTMLInputElement).value;
    expect(refs).toBe("BUG-1 (https://jira.example.com/b/1), BUG-2 (https://jira.example.com/b/2)");
    const links = screen.getAllByRole("link", { name: /^Open BUG-/ });
    expect(links).toHaveLength(2);
    await user.click(links[0]);
    expect(mocks.openExternalUrl).toHaveBeenCalledWith("https://jira.example.com/b/1");
    expect(screen.getByRole("button", { name: /^File Another Bug Report/ })).toBeTruthy();
    // Stored with the next save.
    expect(saved).toHaveLength(1);
    await user.click(button("Save Draft"));
    expect(stored(saved, first)?.defectRef).toBe(refs);
  });

  test("a bare key shows no link and no bug button unless the case failed", async () => {
    const { user } = renderRun();
    await user.click(tab(/^Notes/));
    await user.type(screen.getByRole("textbox", { name: "Defect Reference" }), "BUG-123");
    expect(screen.queryByRole("link")).toBeNull();
    expect(screen.queryByRole("button", { name: /File Bug Report/ })).toBeNull();
  });

  test("evidence tiles show the vault's name, or the id of an item the vault lost; × removes one", async () => {
    const run = makeRun({ suiteId: "s1", results: { [first]: { ...results({ [first]: "fail" })[first], evidenceIds: ["ev-1", "gone-7"] } } });
    const { user } = renderRun({ run });
    await user.click(tab(/^Evidence \(2\)/));
    const tiles = screen.getByRole("list", { name: "Attached evidence" });
    expect(within(tiles).getByText("login.png")).toBeTruthy();
    expect(within(tiles).getByText("gone-7")).toBeTruthy();
    await user.click(button("Remove gone-7"));
    expect(tab(/^Evidence \(1\)/)).toBeTruthy();
  });

  test("history lists the case in the suite's other runs", async () => {
    const older = makeRun({ id: "r0", name: "Smoke 1", suiteId: "s1", status: "completed", results: results({ [first]: "blocked" }) });
    const { user } = renderRun({ allRuns: [older] });
    await user.click(tab(/^History/));
    expect(screen.getByText("Smoke 1")).toBeTruthy();
    expect(within(screen.getByRole("list", { name: "Earlier runs of this case" })).getByText("Blocked")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: new RegExp(second) }));
    await user.click(tab(/^History/));
    expect(screen.getByText("No previous runs recorded this test case yet.")).toBeTruthy();
  });
});

test("a completed run is read-only: no action bar, no upload, keys ignored; Reopen makes it editable", async () => {
  const run = makeRun({ suiteId: "s1", status: "completed", completedAt: "2026-04-01T00:00:00.000Z", results: results({ [first]: "fail" }) });
  const { user, saved } = renderRun({ run });
  for (const key of ["p", "f", "b", "n", "Enter"]) press(key);
  press("s", { ctrlKey: true });
  expect(saved).toHaveLength(0);
  expect(selectedRow()).toBe(first);
  expect(screen.queryByRole("button", { name: "Next Test" })).toBeNull();
  expect(screen.queryByRole("button", { name: "Complete Run" })).toBeNull();
  await user.click(tab(/^Notes/));
  expect(screen.getByRole("textbox", { name: "Notes" })).toHaveProperty("disabled", true);
  expect(screen.queryByRole("button", { name: /File Bug Report/ })).toBeNull();
  await user.click(tab(/^Evidence/));
  expect(screen.queryByRole("button", { name: "Upload" })).toBeNull();

  await user.click(button("Reopen Run"));
  press("p");
  expect(stored(saved, first)?.result).toBe("pass");
});

test("a suite without cases says so", () => {
  renderRun({ ofSuite: makeSuite({ id: "s1", testCases: [] }) });
  expect(screen.getByText("This suite has no test cases to execute.")).toBeTruthy();
  expect(screen.queryByRole("button", { name: "Complete Run" })).toBeNull();
});

test("keys wait while a dialog is open", async () => {
  const { user, saved } = renderRun({ run: makeRun({ suiteId: "s1", results: results({ [first]: "fail" }) }) });
  await user.click(tab(/^Notes/));
  await user.click(screen.getByRole("button", { name: /^File Bug Report/ }));
  act(() => (document.activeElement as HTMLElement).blur());
  press("p");
  press("Enter");
  expect(saved).toHaveLength(0);
  expect(selectedRow()).toBe(first);
});
