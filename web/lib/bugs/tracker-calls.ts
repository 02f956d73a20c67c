// Creating an issue and attaching a file: through the tracker clients on the
// desktop, through the server's REST API in web mode.
import { getApiBaseUrl } from "@/lib/api-base-url";
import { isDesktopHost } from "@/lib/host/bridge";
import { getCurrentUserKey } from "@/lib/stores/session-store";
import { azureAttachFile, azureCreateBugWorkItem } from "@/lib/trackers/azure-devops";
import { IntegrationApiError } from "@/lib/trackers/errors";
import { githubCreateIssue } from "@/lib/trackers/github";
import { jiraAttachFile, jiraCreateBugIssue } from "@/lib/trackers/jira";
import { trelloAttachFile, trelloCreateBugCard } from "@/lib/trackers/trello";
import type { CreatedIssue, IntegrationProviderId, NewBugReport, UploadFile } from "@/lib/trackers/types";
import { TRACKER_LABELS, type TrackerSettingsSet } from "./dialog-state";

async function answerMessage(response: Response): Promise<string | undefined> {
  try {
    const body = (await response.json()) as { message?: unknown };
    return typeof body?.message === "string" && body.message !== "" ? body.message : undefined;
  } catch {
    return undefined;
  }
}

function desktopCreate(tracker: IntegrationProviderId, settings: TrackerSettingsSet, report: NewBugReport): Promise<CreatedIssue> {
  switch (tracker) {
    case "jira":
      return jiraCreateBugIssue(settings.jira, report);
    case "azure":
      return azureCreateBugWorkItem(settings.azure, report);
    case "github":
      return githubCreateIssue(settings.github, report);
    case "trello":
      return trelloCreateBugCard(settings.trello, report);
  }
}

export async function createTrackerIssue(
  tracker: IntegrationProviderId,
  settings: TrackerSettingsSet,
  report: NewBugReport,
): Promise<CreatedIssue> {
  if (isDesktopHost()) return desktopCreate(tracker, settings, report);
  const response = await fetch(`${getApiBaseUrl()}/api/${tracker}/work-items`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-user-email": getCurrentUserKey() },
    body: JSON.stringify(report),
  });
  if (!response.ok) {
    const message = await answerMessage(response);
    throw new IntegrationApiError(message ?? `Couldn't file the bug in ${TRACKER_LABELS[tracker]}.`, response.status);
  }
  return (await response.json()) as CreatedIssue;
}

function desktopAttach(tracker: IntegrationProviderId, settings: TrackerSettingsSet, ticketId: string, file: UploadFile): Promise<void> {
  switch (tracker) {
    case "jira":
      return jiraAttachFile(settings.jira, ticketId, file);
    case "azure":
      return azureAttachFile(settings.azure, ticketId, file);
    case "trello":
      return trelloAttachFile(settings.trello, ticketId, file);
    case "github":
      return Promise.reject(new IntegrationApiError("GitHub doesn't support file attachments via the API.", 400));
  }
}

export async function attachTrackerFile(
  tracker: IntegrationProviderId,
  settings: TrackerSettingsSet,
  ticketId: string,
  file: UploadFile,
): Promise<void> {
  if (isDesktopHost()) return desktopAttach(tracker, settings, ticketId, file);
  const form = new FormData();
  form.append("ticketId", ticketId);
  form.append("file", new Blob([file.bytes], { type: file.mimeType }), file.name);
  const response = await fetch(`${getApiBaseUrl()}/api/${tracker}/attachments`, {
    method: "POST",
    headers: { "x-user-email": getCurrentUserKey() },
    body: form,
  });
  if (!response.ok) {
    const message = await answerMessage(response);
    throw new IntegrationApiError(message ?? `Couldn't attach "${file.name}" in ${TRACKER_LABELS[tracker]}.`, response.status);
  }
}
