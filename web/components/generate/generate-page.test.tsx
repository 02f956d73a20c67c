// @vitest-environment happy-dom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { EMPTY_GENERATE_FORM, type GenerateForm } from "@/lib/generation/types";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { generateSessionStore } from "@/lib/stores/generate-session-store";
import { IntegrationApiError, type WorkItem } from "@/lib/trackers";
import { GeneratePage } from "./generate-page";

const mocks = vi.hoisted(() => ({
  settings: { settings: null as unknown as AppSettings, loaded: true } as Record<string, unknown> & { settings: AppSettings; loaded: boolean },
  runAnalysis: vi.fn(),
  saveTestSuite: vi.fn(),
  logActivity: vi.fn(),
  push: vi.fn(),
  jira: { baseUrl: "https://x.example", email: "a@b.c", apiToken: "t", defaultProjectKey: "PROJ" },
  jiraSearch: vi.fn(),
  toast: Object.assign(vi.fn(), { success: vi.fn(), error: vi.fn() }),
}));

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: mocks.push }), usePathname: () => "/generate" }));
vi.mock("@/lib/toast", () => ({ toast: mocks.toast }));
vi.mock("@/lib/settings", () => ({ useSettings: () => mocks.settings }));
vi.mock("@/lib/generation", () => ({ runGenerateQaAnalysis: mocks.runAnalysis }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity: mocks.logActivity }));
vi.mock("@/lib/stores/use-test-suites", () => ({ useTestSuites: () => ({ saveTestSuite: mocks.saveTestSuite }) }));
vi.mock("@/lib/trackers", async (original) => {
  const actual = await original<typeof import("@/lib/trackers")>();
  const empty = (record: object) => ({ record, loaded: true });
  return {
    ...actual,
    useJiraSettings: () => ({ jiraSettings: mocks.jira, loaded: true }),
    useAzureSettings: () => ({ azureSettings: empty({ organization: "", project: "", personalAccessToken: "" }).record, loaded: true }),
    useGithubSettings: () => ({ githubSettings: { owner: "", repo: "", token: "" }, loaded: true }),
    useTrelloSettings: () => ({ trelloSettings: { apiKey: "", token: "", boardId: "" }, loaded: true }),
    jiraSearchWorkItems: mocks.jiraSearch,
  };
});

const FILLED: GenerateForm = {
  ...EMPTY_GENERATE_FORM,
  featureName: "Login",
  module: "Auth",
  userStory: "As a user I log in.",
  acceptanceCriteria: "Given valid credentials...",
};

function story(overrides: Partial<WorkItem> = {}): WorkItem {
  return { source: "jira", key: "KAN-1", summary: "Checkout flow", description: "As a shopper...", status: "To Do", project: "Shop", ...overrides };
}

function renderPage() {
  return render(
    <TooltipProvider>
      <GeneratePage />
    </TooltipProvider>,
  );
}

const generateButton = () => screen.getByRole("button", { name: /Generate Test Cases|Generating/ }) as HTMLButtonElement;

beforeEach(() => {
  mocks.settings = { settings: { ...DEFAULT_SETTINGS, anthropic: { apiKey: "k", model: "m" } }, loaded: true };
  // Desktop mode, so the story list goes through the tracker clients.
  Object.defineProperty(window, "__TEVARION__", { value: {}, configurable: true });
  act(() => generateSessionStore.setForm(EMPTY_GENERATE_FORM));
});
afterEach(() => {
  act(() => generateSessionStore.stopGenerating());
  delete (window as { __TEVARION__?: unknown }).__TEVARION__;
  vi.clearAllMocks();
});

describe("validation", () => {
  test("an empty form shows all five errors with one toast; typing clears a field's error, leaving it empty shows it", async () => {
    const user = userEvent.setup();
    act(() => generateSessionStore.setForm({ ...EMPTY_GENERATE_FORM, featureName: "   ", testingCategories: [] }));
    renderPage();
    await user.click(generateButton());
    for (const text of [
      "Feature Name is required.",
      "Module is required.",
      "User Story is required to generate accurate test cases.",
      "Acceptance Criteria helps the AI generate better test coverage.",
      "Select at least one testing category.",
    ]) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(mocks.toast.error).toHaveBeenCalledTimes(1);
    expect(mocks.toast.error).toHaveBeenCalledWith("Validation Required", {
      description: "Please complete the highlighted fields and try again.",
    });
    expect(mocks.runAnalysis).not.toHaveBeenCalled();

    await user.type(screen.getByLabelText(/^Module/), "Auth");
    expect(screen.queryByText("Module is required.")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Security" }));
    expect(screen.queryByText("Select at least one testing category.")).toBeNull();

    await user.clear(screen.getByLabelText(/^Module/));
    await user.tab();
    expect(screen.getByText("Module is required.")).toBeTruthy();
    expect(generateSessionStore.getSnapshot().form.testingCategories).toEqual(["Security"]);
  });

  test("a cloud provider without a key stops with the key toast", async () => {
    mocks.settings = { settings: { ...DEFAULT_SETTINGS, activeProvider: "openai" }, loaded: true };
    act(() => generateSessionStore.setForm(FILLED));
    renderPage();
    await userEvent.setup().click(generateButton());
    expect(mocks.toast.error).toHaveBeenCalledWith("Add your openai API key in Settings first.");
    expect(generateSessionStore.getSnapshot().isGenerating).toBe(false);
  });
});

describe("settings that could not be read", () => {
  test("say so with a Retry, and Generate stays off", async () => {
    const retry = vi.fn();
    mocks.settings = { ...mocks.settings, loaded: false, status: "failed", error: new Error("Request to /settings failed with 500"), retry };
    act(() => generateSessionStore.setForm(FILLED));
    renderPage();
    expect(screen.getByRole("alert").textContent).toContain("Couldn't load your settings.");
    expect(generateButton().disabled).toBe(true);
    await userEvent.setup().click(screen.getByRole("button", { name: "Retry" }));
    expect(retry).toHaveBeenCalledTimes(1);
  });
});

describe("generating", () => {
  test("Ctrl+Enter does nothing before the settings load, then starts a run exactly like the button", async () => {
    mocks.settings = { ...mocks.settings, loaded: false };
    act(() => generateSessionStore.setForm(FILLED));
    const view = renderPage();
    expect(generateButton().disabled).toBe(true);
    expect(fireEvent.keyDown(window, { key: "Enter", ctrlKey: true })).toBe(true);
    expect(mocks.runAnalysis).not.toHaveBeenCalled();

    mocks.settings = { ...mocks.settings, loaded: true };
    mocks.runAnalysis.mockReturnValue(new Promise(() => {}));
    view.rerender(
      <TooltipProvider>
        <GeneratePage />
      </TooltipProvider>,
    );
    // The default action is suppressed (fireEvent reports false) and the run starts.
    expect(fireEvent.keyDown(window, { key: "Enter", metaKey: true })).toBe(false);
    expect(mocks.runAnalysis).toHaveBeenCalledWith(FILLED, mocks.settings.settings, expect.any(AbortSignal));
    expect(generateButton().disabled).toBe(true);
    expect(generateButton().textContent).toContain("Generating...");
    expect(screen.getByText("Analyzing the requirement...")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Clear Form" }) as HTMLButtonElement).disabled).toBe(true);

    // A second press during the run starts nothing.
    fireEvent.keyDown(window, { key: "Enter", ctrlKey: true });
    expect(mocks.runAnalysis).toHaveBeenCalledTimes(1);
  });

  test("the progress card's cancel ends the run at once and saves nothing; the form stays", async () => {
    const user = userEvent.setup();
    mocks.runAnalysis.mockReturnValue(new Promise(() => {}));
    act(() => generateSessionStore.setForm(FILLED));
    renderPage();
    await user.click(generateButton());
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await user.click(await screen.findByRole("button", { name: "Cancel Generation" }));
    await waitFor(() => expect(mocks.toast).toHaveBeenCalledWith("Generation cancelled."));
    expect(screen.queryByText("Analyzing the requirement...")).toBeNull();
    expect(mocks.saveTestSuite).not.toHaveBeenCalled();
    expect(generateSessionStore.getSnapshot()).toMatchObject({ isGenerating: false, form: FILLED });
  });

  test("the form survives leaving the page and coming back", async () => {
    const user = userEvent.setup();
    const first = renderPage();
    await user.type(screen.getByLabelText(/^Feature Name/), "Checkout");
    first.unmount();
    renderPage();
    expect((screen.getByLabelText(/^Feature Name/) as HTMLInputElement).value).toBe("Checkout");
  });

  test("the Ollama provider's progress line says local models take longer", async () => {
    mocks.settings = { settings: { ...DEFAULT_SETTINGS, activeProvider: "ollama" }, loaded: true };
    mocks.runAnalysis.mockReturnValue(new Promise(() => {}));
    act(() => generateSessionStore.setForm(FILLED));
    renderPage();
    await userEvent.setup().click(generateButton());
    expect(
      await screen.findByText("0s elapsed · local models can take 1–3 minutes depending on your hardware"),
    ).toBeTruthy();
  });
});

describe("clear form and examples", () => {
  test("Clear Form asks first when there is content, then empties the form", async () => {
    const user = userEvent.setup();
    act(() => generateSessionStore.setForm({ ...FILLED, testCaseFormat: "gherkin" }));
    renderPage();
    await user.click(screen.getByRole("button", { name: "Clear Form" }));
    expect(screen.getByText("Everything you've entered on this page will be removed. This can't be undone.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Clear" }));
    expect(generateSessionStore.getSnapshot().form).toEqual(EMPTY_GENERATE_FORM);
    expect(mocks.toast.success).toHaveBeenCalledWith("Form cleared.");
  });

  test("an example loads at once on an empty form, in Standard, with Optional Information open", async () => {
    const user = userEvent.setup();
    act(() => generateSessionStore.setForm({ ...EMPTY_GENERATE_FORM, testCaseFormat: "gherkin" }));
    renderPage();
    expect(screen.queryByLabelText("Requirement ID")).toBeNull();
    await user.click(screen.getByRole("button", { name: "View Sample Requirement" }));
    const dialog = screen.getByRole("dialog");
    await user.click(within(dialog).getByRole("button", { name: "Password Reset" }));
    await user.click(within(dialog).getByRole("button", { name: "Use This Example" }));

    const form = generateSessionStore.getSnapshot().form;
    expect(form).toMatchObject({ featureName: "Password Reset", requirementRef: "US-1240", testCaseFormat: "standard" });
    expect(form.testingCategories).toEqual(["Functional", "Negative", "Validation", "Security", "Boundary"]);
    expect(mocks.toast.success).toHaveBeenCalledWith("Example loaded. Edit it or generate as-is.");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect((screen.getByLabelText("Requirement ID") as HTMLInputElement).value).toBe("US-1240");
    expect(screen.queryByText("Tip: not sure what to write?")).toBeNull();
  });

  test("on a form with content the example asks to replace it first", async () => {
    const user = userEvent.setup();
    renderPage();
    await user.click(screen.getByRole("button", { name: "View Sample Requirement" }));
    // The tip only shows on an empty form; content can still arrive while the dialog is open.
    act(() => generateSessionStore.setForm(FILLED));
    await user.click(screen.getByRole("button", { name: "Use This Example" }));
    expect(screen.getByText("Replace what you've entered?")).toBeTruthy();
    expect(generateSessionStore.getSnapshot().form).toEqual(FILLED);
    await user.click(screen.getByRole("button", { name: "Replace" }));
    expect(generateSessionStore.getSnapshot().form.featureName).toBe("User Authentication");
  });
});

describe("story import", () => {
  async function openImport() {
    const user = userEvent.setup();
    renderPage();
    await user.click(screen.getByRole("button", { name: "Import User Story" }));
    return user;
  }

  test("a story with only acceptance criteria fills the form, keeps categories and format, and leaves Optional closed", async () => {
    act(() => generateSessionStore.setForm({ ...EMPTY_GENERATE_FORM, testingCategories: ["API"], testCaseFormat: "gherkin" }));
    mocks.jiraSearch.mockResolvedValue([story({ acceptanceCriteria: "- works" })]);
    const user = await openImport();
    expect(await screen.findByText("KAN-1 · To Do")).toBeTruthy();
    expect(mocks.jiraSearch).toHaveBeenCalledWith(mocks.jira, undefined, undefined);
    await user.click(screen.getByRole("button", { name: "Use this story" }));

    expect(generateSessionStore.getSnapshot().form).toEqual({
      ...EMPTY_GENERATE_FORM,
      featureName: "Checkout flow",
      module: "Shop",
      requirementRef: "KAN-1",
      userStory: "As a shopper...",
      acceptanceCriteria: "- works",
      testingCategories: ["API"],
      testCaseFormat: "gherkin",
    });
    expect(mocks.toast.success).toHaveBeenCalledWith("Imported KAN-1. Review before generating.");
    expect(screen.queryByLabelText("Requirement ID")).toBeNull();
  });

  test("on a form with content the import closes the dialog and asks first", async () => {
    act(() => generateSessionStore.setForm(FILLED));
    mocks.jiraSearch.mockResolvedValue([story({ uiNotes: "Big button" })]);
    const user = await openImport();
    await user.click(await screen.findByRole("button", { name: "Use this story" }));
    expect(screen.queryByText("Import a User Story")).toBeNull();
    expect(
      screen.getByText("Importing this story will overwrite the fields you've already filled in on this form. This can't be undone."),
    ).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Replace" }));
    expect(generateSessionStore.getSnapshot().form.featureName).toBe("Checkout flow");
    expect((await screen.findByLabelText("UI Notes") as HTMLTextAreaElement).value).toBe("Big button");
  });

  test("a Jira key search that finds nothing names the project and the key", async () => {
    mocks.jiraSearch.mockResolvedValue([]);
    const user = await openImport();
    await screen.findByText("No stories found in PROJ.");
    await user.type(screen.getByLabelText("Keyword or issue key"), "  KAN-1 ");
    await user.click(screen.getByRole("button", { name: "Search" }));
    expect(await screen.findByText('No stories found in PROJ matching "KAN-1".')).toBeTruthy();
    expect(mocks.jiraSearch).toHaveBeenLastCalledWith(mocks.jira, "PROJ", "KAN-1");
  });

  test.each([
    ["a tracker error", new IntegrationApiError("Invalid Jira credentials.", 401), "Invalid Jira credentials."],
    ["an unreachable host", new Error("Couldn't connect to server"), "Couldn't reach Jira."],
  ])("%s stays in the list", async (_case, error, text) => {
    mocks.jiraSearch.mockRejectedValue(error);
    await openImport();
    expect(await screen.findByText(text)).toBeTruthy();
    expect(generateSessionStore.getSnapshot().form).toEqual(EMPTY_GENERATE_FORM);
  });

  test("a tracker that is not connected points to its settings", async () => {
    const user = await openImport();
    await user.click(screen.getByRole("tab", { name: "GitHub" }));
    expect(screen.getByText("Connect your GitHub account first.")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Go to Settings" }));
    expect(mocks.push).toHaveBeenCalledWith("/settings?tab=integrations&provider=github");
    await waitFor(() => expect(screen.queryByText("Import a User Story")).toBeNull());
  });
});
