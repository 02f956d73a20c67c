import { describe, expect, test } from "vitest";
import { DEFAULT_SETTINGS, EMPTY_AZURE_SETTINGS, EMPTY_GITHUB_SETTINGS, EMPTY_JIRA_SETTINGS, EMPTY_TRELLO_SETTINGS } from "@/lib/settings/settings";
import { IntegrationApiError } from "@/lib/trackers/errors";
import {
  connectedTrackers,
  draftFailureMessage,
  fileFailureMessage,
  isWebUrl,
  newBugReport,
  nextOpeningStep,
  settingsTarget,
  setupItems,
  type OpeningInputs,
  type TrackerSettingsSet,
} from "./dialog-state";

const NONE: TrackerSettingsSet = { jira: EMPTY_JIRA_SETTINGS, azure: EMPTY_AZURE_SETTINGS, github: EMPTY_GITHUB_SETTINGS, trello: EMPTY_TRELLO_SETTINGS };
const GITHUB = { owner: "o", repo: "r", token: "t" };
const TRELLO = { apiKey: "k", token: "t", boardId: "b" };
const TRACKER_ITEM = { kind: "tracker", label: "Connect an issue tracker (Jira, Azure DevOps, GitHub, or Trello)" } as const;

describe("opening", () => {
  const base: OpeningInputs = { existingRef: "", duplicateConfirmed: false, settingsLoaded: true, started: false, hasCachedDraft: false, setup: [] };
  test.each([
    { name: "a reference asks first, even before settings load", inputs: { existingRef: "SHOP-1 (u)", settingsLoaded: false }, want: "confirm-duplicate" },
    { name: "a blank reference is no duplicate", inputs: { existingRef: "  " }, want: "draft" },
    { name: "confirmed, it waits for the settings", inputs: { existingRef: "SHOP-1 (u)", duplicateConfirmed: true, settingsLoaded: false }, want: "wait" },
    { name: "once started nothing more happens", inputs: { started: true, hasCachedDraft: true }, want: "none" },
    { name: "a cached draft is restored before any setup check", inputs: { hasCachedDraft: true, setup: [TRACKER_ITEM] }, want: "restore" },
    { name: "setup gaps stop it before the model", inputs: { setup: [TRACKER_ITEM] }, want: "setup-required" },
    { name: "otherwise the model drafts", inputs: {}, want: "draft" },
  ])("$name", ({ inputs, want }) => {
    expect(nextOpeningStep({ ...base, ...inputs }).kind).toBe(want);
  });
});

describe("setup", () => {
  test.each([
    {
      name: "OpenAI without a key and no tracker: both, model first, to the AI tab",
      settings: { ...DEFAULT_SETTINGS, activeProvider: "openai" as const },
      trackers: NONE,
      want: [{ kind: "model", label: "Add your OpenAI (ChatGPT) API key" }, TRACKER_ITEM],
      target: "/settings?tab=ai-models",
    },
    {
      name: "Ollama needs no key; no tracker sends to integrations",
      settings: { ...DEFAULT_SETTINGS, activeProvider: "ollama" as const },
      trackers: NONE,
      want: [TRACKER_ITEM],
      target: "/settings?tab=integrations",
    },
    {
      name: "a key and a tracker: nothing",
      settings: { ...DEFAULT_SETTINGS, anthropic: { apiKey: "k", model: "m" } },
      trackers: { ...NONE, trello: TRELLO },
      want: [],
      target: "/settings?tab=integrations",
    },
  ])("$name", ({ settings, trackers, want, target }) => {
    const items = setupItems(settings, connectedTrackers(trackers));
    expect(items).toEqual(want);
    expect(settingsTarget(items)).toBe(target);
  });

  test("trackers count as connected with every required field, listed in the fixed order; Jira's project key is not required", () => {
    const jira = { baseUrl: "https://x", email: "e", apiToken: "t", defaultProjectKey: "" };
    expect(connectedTrackers({ ...NONE, trello: TRELLO, github: GITHUB, jira })).toEqual(["jira", "github", "trello"]);
    expect(connectedTrackers({ ...NONE, github: { ...GITHUB, token: "" } })).toEqual([]);
  });
});

describe("failure texts", () => {
  const ollama = { ...DEFAULT_SETTINGS, activeProvider: "ollama" as const };
  const gemini = { ...DEFAULT_SETTINGS, activeProvider: "gemini" as const };
  test.each([
    { name: "fetch failure, Ollama", error: new TypeError("Failed to fetch"), settings: ollama, want: "Couldn't reach Ollama. Make sure Ollama is running and the host in Settings is correct." },
    { name: "Safari's wording, cloud", error: new Error("Load failed"), settings: gemini, want: "Couldn't reach Google Gemini. Check your internet connection and API key in Settings." },
    { name: "Firefox's wording in any case", error: new Error("NetworkError when attempting"), settings: gemini, want: "Couldn't reach Google Gemini. Check your internet connection and API key in Settings." },
    {
      name: "the host could not reach Ollama",
      error: new Error("Ollama request failed (502): Couldn't reach Ollama: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server"),
      settings: ollama,
      want: "Couldn't reach Ollama. Make sure Ollama is running and the host in Settings is correct.",
    },
    {
      name: "the host's reply stalled after Ollama began to answer",
      error: new Error("Ollama request failed (502): Operation timed out after 120000 milliseconds with 12 bytes received"),
      settings: ollama,
      want: "Ollama request failed (502): Operation timed out after 120000 milliseconds with 12 bytes received",
    },
    { name: "a thrown text is never a network error", error: "failed to fetch", settings: ollama, want: "failed to fetch" },
    { name: "a message of its own", error: new Error("Model answered nothing"), settings: gemini, want: "Model answered nothing" },
    { name: "no message", error: new Error(""), settings: gemini, want: "Failed to draft the bug report." },
    { name: "an address with a key is redacted", error: new Error("Couldn't reach http://h/x?key=s3cret&alt=json: refused"), settings: gemini, want: "Couldn't reach http://h/x?key=[redacted]&alt=json: refused" },
  ])("draft: $name", ({ error, settings, want }) => {
    expect(draftFailureMessage(error, settings)).toBe(want);
  });

  test.each([
    { name: "the client's own text", error: new IntegrationApiError("Invalid Jira credentials.", 401), want: "Invalid Jira credentials." },
    { name: "network", error: new TypeError("Failed to fetch"), want: "Couldn't reach Azure DevOps. Check your internet connection and credentials in Settings." },
    {
      name: "the host refused the connection",
      error: new Error("Couldn't reach https://dev.azure.com/o/p/_apis/wit: Failed to connect to dev.azure.com port 443 after 2 ms: Couldn't connect to server"),
      want: "Couldn't reach Azure DevOps. Check your internet connection and credentials in Settings.",
    },
    {
      name: "the host waited for an answer in vain",
      error: new Error("Couldn't reach https://dev.azure.com/o/p/_apis/wit: Operation timed out after 30000 milliseconds with 0 bytes received"),
      want: "Azure DevOps didn't answer in time. Try again in a moment.",
    },
    { name: "a stall after the answer began", error: new Error("Operation timed out after 30000 milliseconds"), want: "Azure DevOps didn't answer in time. Try again in a moment." },
    { name: "anything else", error: new Error("boom"), want: "Couldn't file the bug in Azure DevOps." },
  ])("file: $name", ({ error, want }) => {
    expect(fileFailureMessage(error, "azure")).toBe(want);
  });
});

test("the report sends trimmed non-empty steps and leaves severity out", () => {
  const report = newBugReport({
    title: "T",
    description: "D",
    stepsText: "\n  one  \r\n\n\t two\n   \n",
    expectedResult: "E",
    actualResult: "A",
    severity: "Critical",
    priority: "Low",
    provider: "jira",
  });
  expect(report).toEqual({ title: "T", description: "D", stepsToReproduce: ["one", "two"], expectedResult: "E", actualResult: "A", priority: "Low" });
});

test.each([
  ["https://acme.atlassian.net/browse/SHOP-1", true],
  ["http://127.0.0.1:9/x", true],
  ["javascript:alert(1)", false],
  ["file:///etc/passwd", false],
  ["mailto:a@b.c", false],
  ["", false],
])("only web addresses open as a ticket: %s", (url, want) => {
  expect(isWebUrl(url)).toBe(want);
});
