// The bug dialog's views and the decisions that move between them, free of
// React so they can be checked as tables.
import type { Priority, Severity, TestCase, TestSuite } from "@/lib/generation/types";
import type { BugReportDraft } from "@/lib/providers/schemas";
import type { BugReportContext } from "@/lib/providers/types";
import type { AppSettings, AzureSettings, GithubSettings, JiraSettings, TrelloSettings } from "@/lib/settings/settings";
import { PROVIDER_LABELS } from "@/lib/settings/settings";
import { IntegrationApiError, redactSecrets } from "@/lib/trackers/errors";
import type { IntegrationProviderId, NewBugReport } from "@/lib/trackers/types";
import type { ExecutionRun } from "@/lib/types/execution";
import { errorMessage } from "@/lib/error-message";

export const TRACKER_LABELS: Readonly<Record<IntegrationProviderId, string>> = Object.freeze({
  jira: "Jira",
  azure: "Azure DevOps",
  github: "GitHub",
  trello: "Trello",
});

// The order every tracker list follows.
export const TRACKER_ORDER: readonly IntegrationProviderId[] = ["jira", "azure", "github", "trello"];

// GitHub issues take no file attachments through the API.
export const ATTACHABLE_TRACKERS: readonly IntegrationProviderId[] = ["jira", "azure", "trello"];

export interface TrackerSettingsSet {
  jira: JiraSettings;
  azure: AzureSettings;
  github: GithubSettings;
  trello: TrelloSettings;
}

export type TrackerSettingsOf<T extends IntegrationProviderId> = TrackerSettingsSet[T];

// Jira's project key is not part of this: filing without it fails with the
// client's own text.
const CONNECTION_FIELDS: { [T in IntegrationProviderId]: readonly (keyof TrackerSettingsSet[T])[] } = {
  jira: ["baseUrl", "email", "apiToken"],
  azure: ["organization", "project", "personalAccessToken"],
  github: ["owner", "repo", "token"],
  trello: ["apiKey", "token", "boardId"],
};

export function isTrackerConnected<T extends IntegrationProviderId>(tracker: T, settings: TrackerSettingsSet[T]): boolean {
  return CONNECTION_FIELDS[tracker].every((field) => String(settings[field] ?? "") !== "");
}

export function connectedTrackers(settings: TrackerSettingsSet): IntegrationProviderId[] {
  return TRACKER_ORDER.filter((tracker) => isTrackerConnected(tracker, settings[tracker]));
}

export interface BugEdit {
  title: string;
  description: string;
  stepsText: string;
  expectedResult: string;
  actualResult: string;
  severity: Severity;
  priority: Priority;
  provider: IntegrationProviderId | null;
}

export type SetupItem = { kind: "model"; label: string } | { kind: "tracker"; label: string };

export type BugDialogState =
  | { kind: "drafting" }
  | { kind: "confirm-duplicate" }
  | { kind: "setup-required"; items: SetupItem[] }
  | { kind: "error"; message: string }
  | { kind: "ready" }
  | { kind: "filing" }
  | { kind: "filed"; key: string; url: string };

export const TRACKER_SETUP_LABEL = "Connect an issue tracker (Jira, Azure DevOps, GitHub, or Trello)";

export function setupItems(settings: AppSettings, connected: readonly IntegrationProviderId[]): SetupItem[] {
  const items: SetupItem[] = [];
  const provider = settings.activeProvider;
  if (provider !== "ollama" && settings[provider].apiKey === "") {
    items.push({ kind: "model", label: `Add your ${PROVIDER_LABELS[provider]} API key` });
  }
  if (connected.length === 0) items.push({ kind: "tracker", label: TRACKER_SETUP_LABEL });
  return items;
}

export function settingsTarget(items: readonly SetupItem[]): string {
  return items[0]?.kind === "model" ? "/settings?tab=ai-models" : "/settings?tab=integrations";
}

export interface OpeningInputs {
  // The defect reference as it stood when the dialog opened.
  existingRef: string;
  duplicateConfirmed: boolean;
  settingsLoaded: boolean;
  started: boolean;
  hasCachedDraft: boolean;
  setup: readonly SetupItem[];
}

// What an opening does next: nothing once started; otherwise one of the
// views, in the order duplicate → wait for settings → cache → setup → draft.
export type OpeningStep =
  | { kind: "none" }
  | { kind: "confirm-duplicate" }
  | { kind: "wait" }
  | { kind: "restore" }
  | { kind: "setup-required"; items: SetupItem[] }
  | { kind: "draft" };

export function nextOpeningStep(inputs: OpeningInputs): OpeningStep {
  if (inputs.existingRef.trim() !== "" && !inputs.duplicateConfirmed) return { kind: "confirm-duplicate" };
  if (!inputs.settingsLoaded) return { kind: "wait" };
  if (inputs.started) return { kind: "none" };
  if (inputs.hasCachedDraft) return { kind: "restore" };
  if (inputs.setup.length > 0) return { kind: "setup-required", items: [...inputs.setup] };
  return { kind: "draft" };
}

const NETWORK_MARKS = ["failed to fetch", "load failed", "networkerror"];

// A host command's failure text arrives as a plain value and never counts.
export function isNetworkError(error: unknown): boolean {
  if (!(error instanceof Error)) return false;
  const message = error.message.toLowerCase();
  return NETWORK_MARKS.some((mark) => message.includes(mark));
}

// On the desktop Ollama is reached through the host, whose text for a server
// that never answered comes back inside the provider's 502 failure.
const OLLAMA_UNREACHED = /^Ollama request failed \(502\): Couldn't reach Ollama: /;

export function draftFailureMessage(error: unknown, settings: AppSettings): string {
  const provider = settings.activeProvider;
  if (isNetworkError(error) || (error instanceof Error && OLLAMA_UNREACHED.test(error.message))) {
    return provider === "ollama"
      ? "Couldn't reach Ollama. Make sure Ollama is running and the host in Settings is correct."
      : `Couldn't reach ${PROVIDER_LABELS[provider]}. Check your internet connection and API key in Settings.`;
  }
  const message = redactSecrets(errorMessage(error, ""));
  return message.trim() !== "" ? message : "Failed to draft the bug report.";
}

// The desktop's HTTP bridge words a request that got no answer as
// "Couldn't reach <address>: <reason>", and a stall as "… timed out after …".
const HOST_UNREACHED = /^Couldn't reach \S+: /;
const TIMED_OUT = /\btimed out\b/i;

export function fileFailureMessage(error: unknown, tracker: IntegrationProviderId): string {
  const label = TRACKER_LABELS[tracker];
  if (error instanceof IntegrationApiError) return redactSecrets(error.message);
  const hostText = errorMessage(error, "");
  if (TIMED_OUT.test(hostText)) return `${label} didn't answer in time. Try again in a moment.`;
  if (isNetworkError(error) || HOST_UNREACHED.test(hostText)) {
    return `Couldn't reach ${label}. Check your internet connection and credentials in Settings.`;
  }
  return `Couldn't file the bug in ${label}.`;
}

export function bugReportContext(
  suite: Pick<TestSuite, "featureName"> | undefined,
  testCase: Pick<TestCase, "title" | "objective" | "requirementReference" | "steps" | "expectedResults">,
  run: Pick<ExecutionRun, "environment" | "buildVersion" | "browserDevice">,
  actualResult: string,
  notes: string,
): BugReportContext {
  return {
    featureName: suite?.featureName ?? "",
    testCaseTitle: testCase.title,
    testCaseObjective: testCase.objective,
    requirementReference: testCase.requirementReference,
    steps: testCase.steps,
    expectedResults: testCase.expectedResults,
    actualResult,
    notes,
    environment: run.environment,
    buildVersion: run.buildVersion,
    browserDevice: run.browserDevice,
  };
}

// The draft's fields over the edit; priority and tracker stay as chosen.
export function editFromDraft(draft: BugReportDraft, base: Pick<BugEdit, "priority" | "provider">): BugEdit {
  return {
    title: draft.title,
    description: draft.description,
    stepsText: draft.stepsToReproduce.join("\n"),
    expectedResult: draft.expectedResult,
    actualResult: draft.actualResult,
    severity: draft.severity,
    priority: base.priority,
    provider: base.provider,
  };
}

// Severity has no place in the trackers' bug records, so it is not sent.
export function newBugReport(edit: BugEdit): NewBugReport {
  return {
    title: edit.title,
    description: edit.description,
    stepsToReproduce: edit.stepsText
      .split(/\r?\n/)
      .map((line) => line.trim())
      .filter((line) => line !== ""),
    expectedResult: edit.expectedResult,
    actualResult: edit.actualResult,
    priority: edit.priority,
  };
}

export function canFile(edit: Pick<BugEdit, "title" | "provider">, state: BugDialogState): boolean {
  return edit.provider !== null && edit.title.trim() !== "" && state.kind === "ready";
}

export function defectReference(key: string, url: string): string {
  return `${key} (${url})`;
}


// Only web addresses open as a ticket; anything else could start a program.
export function isWebUrl(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}
