// @vitest-environment happy-dom
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { resetBugDraftsForTests } from "@/lib/bugs/draft-cache";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import type { BugReportDraft } from "@/lib/providers/schemas";
import { DEFAULT_SETTINGS, EMPTY_JIRA_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { IntegrationApiError } from "@/lib/trackers/errors";
import type { ExecutionRun, TestCaseExecution } from "@/lib/types/execution";
import { FileBugDialog } from "./file-bug-dialog";
import { deferred } from "@/lib/testing/deferred";

const JIRA = { baseUrl: "https://acme.example", email: "qa@example.com", apiToken: "t", defaultProjectKey: "SHOP" };

const mocks = vi.hoisted(() => ({
  push: vi.fn(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn(), info: vi.fn() }),
  settings: null as unknown as AppSettings,
  jira: null as unknown as typeof JIRA,
  draft: vi.fn(),
  create: vi.fn(),
  attach: vi.fn(),
  append: vi.fn(),
  read: vi.fn(),
  open: vi.fn(),
  items: [] as unknown[],
}));

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }) }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/settings/use-settings", () => ({ useSettings: () => ({ settings: mocks.settings, loaded: true }) }));
vi.mock("@/lib/trackers/settings-hooks", async () => {
  const { EMPTY_AZURE_SETTINGS, EMPTY_GITHUB_SETTINGS, EMPTY_TRELLO_SETTINGS } = await import("@/lib/settings/settings");
  return {
    useJiraSettings: () => ({ jiraSettings: mocks.jira, loaded: true }),
    useAzureSettings: () => ({ azureSettings: EMPTY_AZURE_SETTINGS, loaded: true }),
    useGithubSettings: () => ({ githubSettings: EMPTY_GITHUB_SETTINGS, loaded: true }),
    useTrelloSettings: () => ({ trelloSettings: EMPTY_TRELLO_SETTINGS, loaded: true }),
  };
});
vi.mock("@/lib/stores/use-test-suites", () => ({ useTestSuiteSummaries: () => ({ summaries: SUITES }) }));
vi.mock("@/lib/generation/workflow", () => ({ draftBugReport: mocks.draft }));
vi.mock("@/lib/bugs/tracker-calls", () => ({ createTrackerIssue: mocks.create, attachTrackerFile: mocks.attach }));
vi.mock("@/lib/executions/run-operations", () => ({ appendDefectReference: mocks.append }));
vi.mock("@/lib/stores/evidence-store", () => ({
  evidenceStore: { get: () => ({ evidenceItems: mocks.items, evidenceCases: [] }), ensureLoaded: async () => {} },
}));
vi.mock("@/lib/host/evidence-file-store", () => ({ getEvidenceFileStore: () => ({ read: mocks.read }) }));
vi.mock("@/lib/host/external-url", () => ({ openExternalUrl: mocks.open }));

const SUITES = [{ id: "suite-1", featureName: "Checkout" } as TestSuite];

const CASE: TestCase = {
  id: "TC-1",
  title: "Pay by card",
  objective: "Card payments work",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "REQ-9",
  category: "Functional",
  priority: "High",
  severity: "Major",
  preconditions: "",
  testData: "",
  steps: ["Open cart", "Pay"],
  expectedResults: "Order placed",
  automationCandidate: false,
  notes: "",
};

const RUN = {
  id: "run-1",
  suiteId: "suite-1",
  environment: "QA",
  buildVersion: "1.2.3",
  browserDevice: "Chrome",
  results: {},
} as unknown as ExecutionRun;

const DRAFT: BugReportDraft = {
  title: "Card payment fails",
  description: "Paying by card shows an error",
  stepsToReproduce: ["Open cart", "Pay by card"],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  severity: "Critical",
};

function execution(overrides: Partial<TestCaseExecution> = {}): TestCaseExecution {
  return { testCaseId: "TC-1", result: "fail", actualResult: "Error 500", defectRef: "", notes: "seen twice", stepResults: [], evidenceIds: [], executedAt: null, ...overrides };
}

function setup(props: { execution?: TestCaseExecution; onFiled?: (reference: string) => void } = {}) {
  const onOpenChange = vi.fn();
  const view = (open: boolean) => (
    <FileBugDialog open={open} onOpenChange={onOpenChange} run={RUN} testCase={CASE} execution={props.execution ?? execution()} onFiled={props.onFiled} />
  );
  const rendered = render(view(true));
  return {
    onOpenChange,
    close: () => rendered.rerender(view(false)),
    reopen: () => rendered.rerender(view(true)),
  };
}

const titleBox = () => screen.getByLabelText("Title") as HTMLInputElement;
const fileButton = () => screen.getByRole("button", { name: "File Bug Report" }) as HTMLButtonElement;

beforeEach(() => {
  resetBugDraftsForTests();
  mocks.settings = { ...DEFAULT_SETTINGS, anthropic: { apiKey: "k", model: "m" } };
  mocks.jira = JIRA;
  mocks.items = [];
  mocks.draft.mockResolvedValue(DRAFT);
  mocks.append.mockResolvedValue(true);
  mocks.open.mockResolvedValue(undefined);
});
afterEach(() => {
  vi.clearAllMocks();
  vi.resetAllMocks();
});

describe("opening", () => {
  test("a case with a reference asks first; after confirming, the model drafts from the case, the run and the notes", async () => {
    const user = userEvent.setup();
    setup({ execution: execution({ defectRef: "SHOP-7 (https://acme.example/browse/SHOP-7)" }) });
    expect(screen.getByText("A bug has already been filed for this test case:")).toBeTruthy();
    expect(screen.getByText("SHOP-7 (https://acme.example/browse/SHOP-7)")).toBeTruthy();
    expect(mocks.draft).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "File Another Bug Report" }));
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    expect(mocks.draft).toHaveBeenCalledWith(
      {
        featureName: "Checkout",
        testCaseTitle: "Pay by card",
        testCaseObjective: "Card payments work",
        requirementReference: "REQ-9",
        steps: ["Open cart", "Pay"],
        expectedResults: "Order placed",
        actualResult: "Error 500",
        notes: "seen twice",
        environment: "QA",
        buildVersion: "1.2.3",
        browserDevice: "Chrome",
      },
      mocks.settings,
    );
    expect((screen.getByLabelText("Steps to Reproduce (one per line)") as HTMLTextAreaElement).value).toBe("Open cart\nPay by card");
    expect((screen.getByLabelText("Priority") as HTMLSelectElement).value).toBe("High");
    expect((screen.getByLabelText("Severity") as HTMLSelectElement).value).toBe("Critical");
    expect((screen.getByLabelText("File To") as HTMLSelectElement).value).toBe("jira");
  });

  test("no key and no tracker: both items, no model call, and Go to Settings opens the AI tab", async () => {
    const user = userEvent.setup();
    mocks.settings = { ...DEFAULT_SETTINGS, activeProvider: "openai" };
    mocks.jira = EMPTY_JIRA_SETTINGS;
    const { onOpenChange } = setup();
    const rows = await screen.findAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Add your OpenAI (ChatGPT) API key",
      "Connect an issue tracker (Jira, Azure DevOps, GitHub, or Trello)",
    ]);
    await user.click(screen.getByRole("button", { name: "Go to Settings" }));
    expect(mocks.push).toHaveBeenCalledWith("/settings?tab=ai-models");
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(mocks.draft).not.toHaveBeenCalled();
  });

  test("a failed draft shows why, and Try Again asks once more", async () => {
    const user = userEvent.setup();
    mocks.settings = { ...DEFAULT_SETTINGS, activeProvider: "ollama" };
    mocks.draft.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    setup();
    expect(await screen.findByText("Couldn't reach Ollama. Make sure Ollama is running and the host in Settings is correct.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Try Again" }));
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    expect(mocks.draft).toHaveBeenCalledTimes(2);
  });
});

describe("the draft cache", () => {
  test("closing mid-draft and reopening asks the model once; edits survive closing; Regenerate asks again", async () => {
    const user = userEvent.setup();
    const pending = deferred<BugReportDraft>();
    mocks.draft.mockReturnValueOnce(pending.promise);
    const { close, reopen } = setup();
    expect(screen.getByText("Drafting a bug report from this failed test...")).toBeTruthy();
    close();
    reopen();
    await act(async () => pending.resolve(DRAFT));
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    expect(mocks.draft).toHaveBeenCalledTimes(1);

    await user.clear(titleBox());
    await user.type(titleBox(), "Edited title");
    await user.selectOptions(screen.getByLabelText("Priority"), "Low");
    close();
    reopen();
    await waitFor(() => expect(titleBox().value).toBe("Edited title"));
    expect((screen.getByLabelText("Priority") as HTMLSelectElement).value).toBe("Low");
    expect(mocks.draft).toHaveBeenCalledTimes(1);

    await user.click(screen.getByRole("button", { name: "Regenerate" }));
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    expect(mocks.draft).toHaveBeenCalledTimes(2);
  });
});

describe("closing with edits", () => {
  test("the drafted text closes at once; edits ask first, and Discard leaves the draft as drafted", async () => {
    const user = userEvent.setup();
    const { onOpenChange, close, reopen } = setup();
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    await user.keyboard("{Escape}");
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    onOpenChange.mockClear();

    await user.type(titleBox(), " twice");
    await user.keyboard("{Escape}");
    const alert = await screen.findByRole("alertdialog", { name: "Discard changes?" });
    await user.click(within(alert).getByRole("button", { name: "Keep Editing" }));
    expect(onOpenChange).not.toHaveBeenCalled();
    expect(titleBox().value).toBe("Card payment fails twice");

    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(within(await screen.findByRole("alertdialog", { name: "Discard changes?" })).getByRole("button", { name: "Discard" }));
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    close();
    reopen();
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    expect(mocks.draft).toHaveBeenCalledTimes(1);
  });
});

describe("filing", () => {
  test("a blank title is marked and blocks filing", async () => {
    const user = userEvent.setup();
    setup();
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    await user.clear(titleBox());
    await user.type(titleBox(), "   ");
    expect(screen.getByText("Title is required.")).toBeTruthy();
    expect(titleBox().getAttribute("aria-invalid")).toBe("true");
    expect(fileButton().disabled).toBe(true);
  });

  test("files the edited report, stores the reference in the run, sends the evidence and opens the ticket", async () => {
    const user = userEvent.setup();
    mocks.items = [{ id: "ev-1", name: "shot.png", mimeType: "image/png" }];
    mocks.read.mockResolvedValue(new Blob(["PNG"]));
    mocks.attach.mockResolvedValue(undefined);
    mocks.create.mockResolvedValue({ id: "SHOP-1", key: "SHOP-1", url: "https://acme.example/browse/SHOP-1" });
    const { close, reopen } = setup({ execution: execution({ evidenceIds: ["ev-1"] }) });
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    await user.type(screen.getByLabelText("Steps to Reproduce (one per line)"), "\n\n  See the error  ");
    await user.click(fileButton());

    expect(await screen.findByText("Bug filed: SHOP-1")).toBeTruthy();
    expect(mocks.create).toHaveBeenCalledWith("jira", expect.objectContaining({ jira: JIRA }), {
      title: "Card payment fails",
      description: "Paying by card shows an error",
      stepsToReproduce: ["Open cart", "Pay by card", "See the error"],
      expectedResult: "Order placed",
      actualResult: "Error 500",
      priority: "High",
    });
    expect(mocks.toast.success).toHaveBeenCalledWith("Bug filed in Jira: SHOP-1");
    expect(mocks.append).toHaveBeenCalledWith("run-1", "TC-1", "SHOP-1 (https://acme.example/browse/SHOP-1)");
    expect(await screen.findByText("Evidence attached (1).")).toBeTruthy();
    expect(mocks.attach).toHaveBeenCalledWith("jira", expect.anything(), "SHOP-1", expect.objectContaining({ name: "shot.png", mimeType: "image/png" }));

    await user.click(screen.getByRole("button", { name: "Open Ticket" }));
    expect(mocks.open).toHaveBeenCalledWith("https://acme.example/browse/SHOP-1");

    // The filed draft is gone: the next opening asks the model again.
    close();
    reopen();
    await waitFor(() => expect(mocks.draft).toHaveBeenCalledTimes(2));
  });

  test("a failed attachment can be retried alone", async () => {
    const user = userEvent.setup();
    mocks.items = [
      { id: "ev-1", name: "one.png", mimeType: "image/png" },
      { id: "ev-2", name: "two.log", mimeType: "text/plain" },
    ];
    mocks.read.mockResolvedValue(new Blob(["x"]));
    mocks.attach.mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error("Couldn't attach")).mockResolvedValueOnce(undefined);
    mocks.create.mockResolvedValue({ id: "SHOP-2", key: "SHOP-2", url: "https://acme.example/browse/SHOP-2" });
    const onFiled = vi.fn();
    setup({ execution: execution({ evidenceIds: ["ev-1", "ev-2"] }), onFiled });
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    await user.click(fileButton());
    expect(await screen.findByText("1 of 2 evidence files attached.")).toBeTruthy();
    expect(mocks.toast.error).toHaveBeenCalledWith("Failed to attach: two.log");
    // The run screen takes the reference itself when it asks for it.
    expect(onFiled).toHaveBeenCalledWith("SHOP-2 (https://acme.example/browse/SHOP-2)");
    expect(mocks.append).not.toHaveBeenCalled();
    await user.click(screen.getByRole("button", { name: "Retry Failed Attachments" }));
    expect(await screen.findByText("Evidence attached (2).")).toBeTruthy();
    expect(mocks.attach.mock.calls.map((call) => call[3].name)).toEqual(["one.png", "two.log", "two.log"]);
  });

  test("a failed create keeps the edits on the form with one toast and stores nothing", async () => {
    const user = userEvent.setup();
    mocks.create.mockRejectedValue(new IntegrationApiError("Set a default Jira project key in Settings before filing a bug.", 400));
    setup();
    await waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
    await user.type(titleBox(), " on Visa");
    await user.click(fileButton());
    await waitFor(() => expect(mocks.toast.error).toHaveBeenCalledWith("Set a default Jira project key in Settings before filing a bug."));
    expect(titleBox().value).toBe("Card payment fails on Visa");
    expect(fileButton().disabled).toBe(false);
    expect(mocks.append).not.toHaveBeenCalled();
  });
});
