// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent, { type UserEvent } from "@testing-library/user-event";
import type { ReactElement } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { CaseNameDialog } from "@/components/evidence/case-dialogs";
import { EditRunDialog } from "@/components/executor/edit-run-dialog";
import { TaskDialog, EMPTY_TASK } from "@/components/kanban/task-dialog";
import { CategoryDialog } from "@/components/knowledge/category-dialog";
import { EditModuleDialog } from "@/components/results/edit-module-dialog";
import { TestPlanCaseTable } from "@/components/results/test-plan-case-table";
import { NewSuiteDialog, RenameSuiteDialog } from "@/components/suites/suite-dialogs";
import { TestCasePanel } from "@/components/suites/test-case-panel";
import type { TestCase } from "@/lib/generation/types";
import { DEFAULT_TEST_CASE_FILTERS } from "@/lib/suites/test-case-filters";
import type { ExecutionRun } from "@/lib/types/execution";

vi.mock("@/lib/stores/use-evidence", () => ({ useEvidence: () => ({ evidenceItems: [], evidenceCases: [] }) }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity: vi.fn() }));
vi.mock("@/lib/toast", () => ({ toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }) }));

afterEach(cleanup);

const CASE: TestCase = {
  id: "TC-1",
  title: "Pay by card",
  objective: "Card payments work",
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
};

const RUN = {
  id: "run-1",
  suiteId: "suite-1",
  name: "Run 1",
  environment: "QA",
  buildVersion: "",
  browserDevice: "",
  tester: "",
  notes: "",
  results: {},
} as unknown as ExecutionRun;

interface Row {
  name: string;
  // Shown open; `close` is how the dialog asks its owner to close it.
  render(close: () => void): ReactElement;
  open?(user: UserEvent): Promise<void>;
  // The text field edited, and the text it opens with.
  field: () => HTMLInputElement | HTMLTextAreaElement;
  opensWith: string;
}

const byLabel = (label: string) => () => within(screen.getByRole("dialog")).getByLabelText(label) as HTMLInputElement;

const ROWS: Row[] = [
  {
    name: "Edit Test Case",
    render: () => (
      <TestPlanCaseTable
        testCases={[CASE]}
        featureName="Checkout"
        module="Payments"
        filters={{ ...DEFAULT_TEST_CASE_FILTERS }}
        onFiltersChange={() => {}}
        onTestCasesChange={() => {}}
        focusRequest={null}
      />
    ),
    open: async (user) => {
      await user.click(within(document.getElementById("test-case-row-TC-1")!).getByRole("button", { name: "Row actions" }));
      await user.click(await screen.findByRole("menuitem", { name: "Edit" }));
    },
    field: () => within(screen.getByRole("dialog")).getByRole("textbox", { name: /Title/ }) as HTMLInputElement,
    opensWith: "Pay by card",
  },
  {
    name: "Edit Run Details",
    render: (close) => <EditRunDialog run={RUN} open onOpenChange={(open) => !open && close()} onSave={() => {}} />,
    field: byLabel("Test Run Name"),
    opensWith: "Run 1",
  },
  {
    name: "Edit Task",
    render: (close) => <TaskDialog initial={{ ...EMPTY_TASK, title: "Fix login" }} editing onSave={() => {}} onClose={close} />,
    field: byLabel("Task title"),
    opensWith: "Fix login",
  },
  {
    name: "Edit Category",
    render: (close) => (
      <CategoryDialog
        open
        onOpenChange={(open) => !open && close()}
        category={{ id: "c1", name: "Payments", icon: "Folder", color: "blue", isDefault: false, createdAt: "2026-01-01T00:00:00.000Z" } as never}
        categories={[]}
        onSave={() => {}}
      />
    ),
    field: byLabel("Name"),
    opensWith: "Payments",
  },
  {
    name: "Rename case",
    render: (close) => <CaseNameDialog open initialName="Login bug" onClose={close} onSave={() => {}} />,
    field: byLabel("Case name"),
    opensWith: "Login bug",
  },
  {
    name: "Edit Module",
    render: (close) => <EditModuleDialog open onOpenChange={(open) => !open && close()} module="Auth" onSave={() => {}} />,
    field: byLabel("Module"),
    opensWith: "Auth",
  },
  {
    name: "Rename test suite",
    render: (close) => <RenameSuiteDialog suite={{ id: "s1", featureName: "Checkout" }} onClose={close} onRename={() => {}} />,
    field: byLabel("Test suite name"),
    opensWith: "Checkout",
  },
  {
    name: "New blank test suite",
    render: (close) => <NewSuiteDialog open onOpenChange={(open) => !open && close()} onCreate={() => {}} />,
    field: byLabel("Feature name"),
    opensWith: "",
  },
];

const confirmation = () => screen.queryByRole("alertdialog", { name: "Discard changes?" });

async function answer(user: UserEvent, button: "Keep Editing" | "Discard") {
  const alert = await screen.findByRole("alertdialog", { name: "Discard changes?" });
  expect(alert.textContent).toContain("Your changes will be lost.");
  await user.click(within(alert).getByRole("button", { name: button }));
  await waitFor(() => expect(confirmation()).toBeNull());
}

describe("a form dialog with edits asks before they go", () => {
  // Page-sized: the test-plan table alone loads for seconds on a busy machine.
  test.each(ROWS)("$name", { timeout: 60_000 }, async (row) => {
    const user = userEvent.setup();
    const close = vi.fn();
    render(row.render(close));
    await row.open?.(user);
    expect(row.field().value).toBe(row.opensWith);
    // Closed: asked its owner to close it, or (owning its state) gone; then shown again.
    const expectClosed = async () => {
      if (row.open) await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      else expect(close).toHaveBeenCalledTimes(1);
      expect(confirmation()).toBeNull();
      close.mockClear();
      await row.open?.(user);
    };

    // Unchanged: Escape closes at once.
    await user.keyboard("{Escape}");
    await expectClosed();

    // Edited: Escape asks, and Keep Editing keeps the text.
    await user.type(row.field(), " more");
    await user.keyboard("{Escape}");
    await answer(user, "Keep Editing");
    expect(close).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(row.field().value).toBe(`${row.opensWith} more`);

    // A click on the backdrop never throws the edits away.
    await user.click(document.querySelector("[data-slot=dialog-backdrop]")!);
    await answer(user, "Keep Editing");
    expect(row.field().value).toBe(`${row.opensWith} more`);

    // The close button asks as well.
    await user.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Close" }));
    await answer(user, "Keep Editing");
    expect(close).not.toHaveBeenCalled();

    // Typed back to what it opened with, the form is unchanged again.
    await user.type(row.field(), "{Backspace}".repeat(" more".length));
    await user.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Cancel" }));
    await expectClosed();

    // Cancel on an edited form asks; Discard closes.
    await user.type(row.field(), "!");
    await user.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Cancel" }));
    await answer(user, "Discard");
    await expectClosed();
  });
});

describe("the test case panel's edit asks before its edits go", () => {
  const suite = { id: "s1", featureName: "Checkout", testCases: [CASE] } as unknown as Parameters<typeof TestCasePanel>[0]["suite"];

  test("Escape and Close ask; Cancel asks and leaves only edit mode; Discard closes", { timeout: 30_000 }, async () => {
    const user = userEvent.setup();
    const close = vi.fn();
    const panel = () => screen.getByRole("dialog", { name: "Test case: Pay by card" });
    render(<TestCasePanel suite={suite} testCase={CASE} onClose={close} onSave={() => {}} onDuplicate={() => {}} onDelete={() => {}} />);
    const edit = async () => {
      await user.click(within(panel()).getByRole("button", { name: "Edit" }));
      await user.type(within(panel()).getByLabelText(/^Title/), " twice");
    };
    await edit();

    await user.keyboard("{Escape}");
    await answer(user, "Keep Editing");
    await user.click(within(panel()).getByRole("button", { name: "Close" }));
    await answer(user, "Keep Editing");
    expect(close).not.toHaveBeenCalled();
    expect((within(panel()).getByLabelText(/^Title/) as HTMLInputElement).value).toBe("Pay by card twice");

    await user.click(within(panel()).getByRole("button", { name: "Cancel" }));
    await answer(user, "Discard");
    expect(close).not.toHaveBeenCalled();
    expect(within(panel()).getByRole("button", { name: "Edit" })).toBeTruthy();

    // Not editing: Escape closes at once.
    await user.keyboard("{Escape}");
    expect(confirmation()).toBeNull();
    expect(close).toHaveBeenCalledTimes(1);

    await edit();
    await user.keyboard("{Escape}");
    await answer(user, "Discard");
    expect(close).toHaveBeenCalledTimes(2);
  });
});
