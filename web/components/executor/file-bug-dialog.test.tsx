// @vitest-environment happy-dom
import { writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { Toaster } from "@/components/ui/sonner";
import { attachDiskFolder, type DiskFolder } from "@/lib/evidence/testing";
import type { TestCase } from "@/lib/generation/types";
import { attachHttpCommands } from "@/lib/host/testing";
import { buildBugReportPrompt } from "@/lib/providers/prompts";
import type { BugReportDraft } from "@/lib/providers/schemas";
import { plainBugBody } from "@/lib/trackers/text";
import { DEFAULT_SETTINGS, EMPTY_JIRA_SETTINGS, type AppSettings, type JiraSettings } from "@/lib/settings/settings";
import type { StorageProvider } from "@/lib/storage";
import { makeEvidenceCase, makeEvidenceItem, makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import { deferred } from "@/lib/testing/deferred";
import { toast } from "@/lib/toast";
import type { TestCaseExecution } from "@/lib/types/execution";
import { startFakeJira, type FakeJira } from "../../../tests/fakes/jira.mjs";
import { mountModelChat, startFakeModelChat, type FakeModelChat, type ModelChatController } from "../../../tests/fakes/model-chat.mjs";

// The router is the framework's; storage is the real provider on a real SQLite.
const mocks = vi.hoisted(() => ({ push: vi.fn(), provider: undefined as unknown as StorageProvider }));
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }) }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => mocks.provider }));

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

const RUN = makeRun({ id: "run-1", suiteId: "suite-1", environment: "QA", buildVersion: "1.2.3", browserDevice: "Chrome" });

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

let model: FakeModelChat;
let openai: ModelChatController;
let jira: FakeJira;
let host: SqliteHost;
let disk: DiskFolder;
let jiraSettings: JiraSettings;
let settings: AppSettings;

beforeAll(async () => {
  model = await startFakeModelChat("ollama");
  // Only to show that no cloud model is asked when setup is missing.
  openai = mountModelChat(model.server, "openai");
});
afterAll(() => model.close());

beforeEach(async () => {
  // Every store and the draft cache live in modules: each case is a fresh page.
  vi.resetModules();
  model.clear();
  model.requests.length = 0;
  jira = await startFakeJira();
  host = await startSqliteHost();
  disk = attachDiskFolder(host.bridge);
  attachHttpCommands(host.bridge);
  host.bridge.replies.set("plugin:opener|open_url", () => null);
  window.__TEVARION_TEST_VENDOR_URLS__ = { openai: model.origin };
  mocks.provider = host.provider();
  settings = { ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: model.origin, model: "llama3.1" } };
  jiraSettings = { ...EMPTY_JIRA_SETTINGS, baseUrl: jira.origin, email: "qa@example.com", apiToken: "jira-token", defaultProjectKey: "SHOP" };
});
afterEach(async () => {
  // The toast queue outlives a page in tests; a new toaster would show the old ones.
  toast.dismiss();
  delete window.__TEVARION_TEST_VENDOR_URLS__;
  host.remove();
  disk.remove();
  await jira.close();
  vi.clearAllMocks();
});

// Stores the records, then opens the dialog as the run screen does.
async function setup(props: { execution?: TestCaseExecution; onFiled?: (reference: string) => void; evidence?: Record<string, string> } = {}) {
  await mocks.provider.setSettings(settings);
  await mocks.provider.setJiraSettings(jiraSettings);
  await mocks.provider.saveTestSuite(makeSuite({ id: "suite-1", featureName: "Checkout", testCases: [CASE] }));
  await mocks.provider.saveExecutionRun(RUN);
  await mocks.provider.saveEvidenceCase(makeEvidenceCase());
  mkdirSync(disk.evidenceDir, { recursive: true });
  for (const [name, text] of Object.entries(props.evidence ?? {})) {
    const id = name.split(".")[0];
    await mocks.provider.saveEvidenceItem(makeEvidenceItem({ id, name, mimeType: name.endsWith(".png") ? "image/png" : "text/plain" }));
    if (text !== "") writeFileSync(join(disk.evidenceDir, id), text);
  }
  const { FileBugDialog } = await import("./file-bug-dialog");
  const onOpenChange = vi.fn();
  const view = (open: boolean) => (
    <>
      <FileBugDialog open={open} onOpenChange={onOpenChange} run={RUN} testCase={CASE} execution={props.execution ?? execution()} onFiled={props.onFiled} />
      <Toaster />
    </>
  );
  const rendered = render(view(true));
  return {
    user: userEvent.setup(),
    onOpenChange,
    close: () => rendered.rerender(view(false)),
    reopen: () => rendered.rerender(view(true)),
  };
}

const titleBox = () => screen.getByLabelText("Title") as HTMLInputElement;
const fileButton = () => screen.getByRole("button", { name: "File Bug Report" }) as HTMLButtonElement;
const toasts = () => [...document.querySelectorAll("[data-sonner-toast]")].map((toast) => toast.querySelector("[data-title]")?.textContent);
const drafted = () => waitFor(() => expect(titleBox().value).toBe("Card payment fails"));
const storedRef = async () => (await mocks.provider.listExecutionRuns()).find((run) => run.id === "run-1")?.results["TC-1"]?.defectRef ?? "";

describe("opening", () => {
  test("a case with a reference asks first; after confirming, the model drafts from the case, the run and the notes", async () => {
    model.answer(DRAFT);
    const { user } = await setup({ execution: execution({ defectRef: "SHOP-7 (https://acme.example/browse/SHOP-7)" }) });
    expect(await screen.findByText("A bug has already been filed for this test case:")).toBeTruthy();
    expect(screen.getByText("SHOP-7 (https://acme.example/browse/SHOP-7)")).toBeTruthy();
    expect(model.calls()).toEqual([]);
    await user.click(screen.getByRole("button", { name: "File Another Bug Report" }));
    await drafted();
    const [call] = model.calls();
    expect(call.json.model).toBe("llama3.1");
    expect(call.json.messages[1].content).toBe(
      buildBugReportPrompt({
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
      }),
    );
    expect((screen.getByLabelText("Steps to Reproduce (one per line)") as HTMLTextAreaElement).value).toBe("Open cart\nPay by card");
    expect((screen.getByLabelText("Priority") as HTMLSelectElement).value).toBe("High");
    expect((screen.getByLabelText("Severity") as HTMLSelectElement).value).toBe("Critical");
    expect((screen.getByLabelText("File To") as HTMLSelectElement).value).toBe("jira");
  });

  test("no key and no tracker: both items, no model call, and Go to Settings opens the AI tab", async () => {
    settings = { ...DEFAULT_SETTINGS, activeProvider: "openai" };
    jiraSettings = EMPTY_JIRA_SETTINGS;
    const { user, onOpenChange } = await setup();
    const rows = await screen.findAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual([
      "Add your OpenAI (ChatGPT) API key",
      "Connect an issue tracker (Jira, Azure DevOps, GitHub, or Trello)",
    ]);
    await user.click(screen.getByRole("button", { name: "Go to Settings" }));
    expect(mocks.push).toHaveBeenCalledWith("/settings?tab=ai-models");
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect([...model.calls(), ...openai.calls()]).toEqual([]);
  });

  test("a failed draft shows why, and Try Again asks once more", async () => {
    model.reply({ status: 500, json: { error: "model crashed" } }).answer(DRAFT);
    const { user } = await setup();
    expect(await screen.findByText('Ollama request failed (500): {"error":"model crashed"}')).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Try Again" }));
    await drafted();
    expect(model.calls()).toHaveLength(2);
  });
});

describe("the draft cache", () => {
  test("closing mid-draft and reopening asks the model once; edits survive closing; Regenerate asks again", async () => {
    model.answer(DRAFT).answer(DRAFT);
    // The host holds the first answer until the dialog has closed and reopened.
    const held = deferred<void>();
    const post = host.bridge.replies.get("ollama_post")!;
    host.bridge.replies.set("ollama_post", async (args) => {
      await held.promise;
      return post(args);
    });
    const { user, close, reopen } = await setup();
    expect(await screen.findByText("Drafting a bug report from this failed test...")).toBeTruthy();
    await waitFor(() => expect(host.bridge.calls.filter((call) => call.cmd === "ollama_post")).toHaveLength(1));
    close();
    reopen();
    await act(async () => held.resolve());
    await drafted();
    expect(model.calls()).toHaveLength(1);

    await user.clear(titleBox());
    await user.type(titleBox(), "Edited title");
    await user.selectOptions(screen.getByLabelText("Priority"), "Low");
    close();
    reopen();
    await waitFor(() => expect(titleBox().value).toBe("Edited title"));
    expect((screen.getByLabelText("Priority") as HTMLSelectElement).value).toBe("Low");
    expect(model.calls()).toHaveLength(1);

    await user.click(screen.getByRole("button", { name: "Regenerate" }));
    await drafted();
    expect(model.calls()).toHaveLength(2);
  });
});

describe("closing with edits", () => {
  test("the drafted text closes at once; edits ask first, and Discard leaves the draft as drafted", async () => {
    model.answer(DRAFT);
    const { user, onOpenChange, close, reopen } = await setup();
    await drafted();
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
    await drafted();
    expect(model.calls()).toHaveLength(1);
  });
});

describe("filing", () => {
  test("a blank title is marked and blocks filing", async () => {
    model.answer(DRAFT);
    const { user } = await setup();
    await drafted();
    await user.clear(titleBox());
    await user.type(titleBox(), "   ");
    expect(screen.getByText("Title is required.")).toBeTruthy();
    expect(titleBox().getAttribute("aria-invalid")).toBe("true");
    expect(fileButton().disabled).toBe(true);
  });

  test("files the edited report, stores the reference in the run, sends the evidence and opens the ticket", async () => {
    model.answer(DRAFT).answer(DRAFT);
    const { user, close, reopen } = await setup({ execution: execution({ evidenceIds: ["ev1"] }), evidence: { "ev1.png": "PNG" } });
    await drafted();
    await user.type(screen.getByLabelText("Steps to Reproduce (one per line)"), "\n\n  See the error  ");
    await user.click(fileButton());

    expect(await screen.findByText("Bug filed: SHOP-100")).toBeTruthy();
    const url = `${jira.origin}/browse/SHOP-100`;
    const [created] = jira.created;
    expect(created.fields).toMatchObject({ project: { key: "SHOP" }, summary: "Card payment fails" });
    expect(JSON.stringify(created.fields.description)).toContain(
      JSON.stringify(
        plainBugBody({
          title: "Card payment fails",
          description: "Paying by card shows an error",
          stepsToReproduce: ["Open cart", "Pay by card", "See the error"],
          expectedResult: "Order placed",
          actualResult: "Error 500",
          priority: "High",
        }),
      ),
    );
    await waitFor(() => expect(toasts()).toContain("Bug filed in Jira: SHOP-100"));
    await waitFor(async () => expect(await storedRef()).toBe(`SHOP-100 (${url})`));
    expect(await screen.findByText("Evidence attached (1).")).toBeTruthy();
    expect(jira.attachments.map((part) => [part.key, part.fileName, part.contentType, part.content])).toEqual([["SHOP-100", "ev1.png", "image/png", "PNG"]]);

    await user.click(screen.getByRole("button", { name: "Open Ticket" }));
    expect(host.bridge.calls.filter((call) => call.cmd === "plugin:opener|open_url").map((call) => call.args.url)).toEqual([url]);

    // The filed draft is gone: the next opening asks the model again.
    close();
    reopen();
    await waitFor(() => expect(model.calls()).toHaveLength(2));
  });

  test("a failed attachment can be retried alone", async () => {
    model.answer(DRAFT);
    const onFiled = vi.fn();
    // The second file is not on disk yet, so its read fails.
    await setup({ execution: execution({ evidenceIds: ["one", "two"] }), evidence: { "one.png": "1", "two.log": "" }, onFiled });
    const user = userEvent.setup();
    await drafted();
    await user.click(fileButton());
    expect(await screen.findByText("1 of 2 evidence files attached.")).toBeTruthy();
    await waitFor(() => expect(toasts()).toContain("Failed to attach: two.log"));
    // The run screen takes the reference itself when it asks for it.
    expect(onFiled).toHaveBeenCalledWith(`SHOP-100 (${jira.origin}/browse/SHOP-100)`);
    expect(await storedRef()).toBe("");
    writeFileSync(join(disk.evidenceDir, "two"), "2");
    await user.click(screen.getByRole("button", { name: "Retry Failed Attachments" }));
    expect(await screen.findByText("Evidence attached (2).")).toBeTruthy();
    expect(jira.attachments.map((part) => [part.fileName, part.content])).toEqual([
      ["one.png", "1"],
      ["two.log", "2"],
    ]);
  });

  test("a failed create keeps the edits on the form with one toast and stores nothing", async () => {
    model.answer(DRAFT);
    jiraSettings = { ...jiraSettings, defaultProjectKey: "" };
    const { user } = await setup();
    await drafted();
    await user.type(titleBox(), " on Visa");
    await user.click(fileButton());
    await waitFor(() => expect(toasts()).toEqual(["Set a default Jira project key in Settings before filing a bug."]));
    expect(titleBox().value).toBe("Card payment fails on Visa");
    expect(fileButton().disabled).toBe(false);
    expect(jira.created).toEqual([]);
    expect(await storedRef()).toBe("");
  });
});
