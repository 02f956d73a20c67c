// Filing the edited report and sending the case's evidence to the new issue.
import { errorMessage } from "@/lib/error-message";
import { toast } from "@/lib/toast";
import { redactSecrets } from "@/lib/trackers/errors";
import type { CreatedIssue, IntegrationProviderId } from "@/lib/trackers/types";
import type { EvidenceItem } from "@/lib/types/evidence";
import {
  ATTACHABLE_TRACKERS,
  fileFailureMessage,
  newBugReport,
  TRACKER_LABELS,
  type BugEdit,
  type TrackerSettingsSet,
} from "./dialog-state";
import { attachTrackerFile, createTrackerIssue } from "./tracker-calls";

// Addresses in a failure text lose their key and token values before the
// text is logged; the clients take their own secrets out of what they raise.
function logFailure(what: string, reason: unknown): void {
  console.error(`${what}: ${redactSecrets(errorMessage(reason, "unknown error"))}`);
}

// The created issue, or null once the failure has been shown.
export async function fileBugReport(
  tracker: IntegrationProviderId,
  settings: TrackerSettingsSet,
  edit: BugEdit,
): Promise<CreatedIssue | null> {
  const label = TRACKER_LABELS[tracker];
  try {
    const issue = await createTrackerIssue(tracker, settings, newBugReport(edit));
    toast.success(`Bug filed in ${label}: ${issue.key}`);
    return issue;
  } catch (reason) {
    logFailure(`Couldn't file the bug in ${label}`, reason);
    toast.error(fileFailureMessage(reason, tracker));
    return null;
  }
}

export interface FailedFile {
  id: string;
  name: string;
}

export type UploadState =
  | { kind: "idle" }
  | { kind: "skipped" }
  | { kind: "attaching"; done: number; total: number }
  // `missing` are ids with no record in the vault: never sent, never retried.
  | { kind: "done"; failed: FailedFile[]; missing: string[] };

export interface UploadTarget {
  tracker: IntegrationProviderId;
  ticketId: string;
}

export interface EvidenceUpload {
  target: UploadTarget;
  ids: readonly string[];
  settings: TrackerSettingsSet;
  items: readonly EvidenceItem[];
  readFile: (id: string) => Promise<Blob>;
  onState: (state: UploadState) => void;
  // Ids found missing by an earlier pass, kept in the final state.
  missingBefore?: readonly string[];
}

// Sends one file at a time; one failure never stops the rest.
export async function attachEvidence(upload: EvidenceUpload): Promise<UploadState> {
  const { target, ids, settings, items, readFile, onState } = upload;
  const { tracker, ticketId } = target;
  const label = TRACKER_LABELS[tracker];
  const finish = (state: UploadState) => {
    onState(state);
    return state;
  };
  if (ids.length === 0) return finish({ kind: "idle" });
  if (!ATTACHABLE_TRACKERS.includes(tracker)) {
    toast.info(`${label} doesn't support file attachments via the API. Evidence wasn't attached.`);
    return finish({ kind: "skipped" });
  }
  const byId = new Map(items.map((item) => [item.id, item]));
  const found = ids.flatMap((id) => byId.get(id) ?? []);
  const missing = ids.filter((id) => !byId.has(id));
  const failed: FailedFile[] = [];
  for (const [done, item] of found.entries()) {
    onState({ kind: "attaching", done, total: found.length });
    try {
      const blob = await readFile(item.id);
      const mimeType = item.mimeType || blob.type || "application/octet-stream";
      await attachTrackerFile(tracker, settings, ticketId, { name: item.name, mimeType, bytes: await blob.arrayBuffer() });
    } catch (reason) {
      failed.push({ id: item.id, name: item.name });
      logFailure(`Couldn't attach "${item.name}" in ${label}`, reason);
    }
  }
  const unattached = [...failed.map((file) => file.name), ...missing];
  if (unattached.length > 0) toast.error(`Failed to attach: ${unattached.join(", ")}`);
  return finish({ kind: "done", failed, missing: [...(upload.missingBefore ?? []), ...missing] });
}

// Shown under "Bug filed"; `count` is the number of evidence ids of the case.
export function uploadStatusText(state: UploadState, count: number, tracker: IntegrationProviderId | null): string | null {
  switch (state.kind) {
    case "idle":
      return null;
    case "skipped":
      return `Evidence wasn't attached. ${tracker ? TRACKER_LABELS[tracker] : ""} doesn't support API attachments.`;
    case "attaching":
      return `Attaching evidence... ${state.done}/${state.total}`;
    case "done": {
      const unattached = state.failed.length + state.missing.length;
      if (unattached === 0) return `Evidence attached (${count}).`;
      return `${Math.max(count - unattached, 0)} of ${count} evidence files attached.`;
    }
  }
}

export function missingEvidenceText(state: UploadState): string | null {
  if (state.kind !== "done" || state.missing.length === 0) return null;
  return `Not in the Evidence Vault, so not attached: ${state.missing.join(", ")}`;
}
