// Drafts kept for the life of the page, per run and case, so closing the
// dialog or changing views never costs another model call.
import type { BugReportDraft } from "@/lib/providers/schemas";
import type { BugEdit } from "./dialog-state";

export function draftKey(runId: string, testCaseId: string): string {
  return `${runId}:${testCaseId}`;
}

export const bugDraftCache = new Map<string, BugEdit>();

// A request still running for a key is shared, so reopening the dialog while
// the model works never asks it a second time.
const inFlight = new Map<string, Promise<BugReportDraft>>();

export function requestDraft(
  key: string,
  request: () => Promise<BugReportDraft>,
  toEdit: (draft: BugReportDraft) => BugEdit,
): Promise<BugReportDraft> {
  const running = inFlight.get(key);
  if (running) return running;
  const started = (async () => {
    try {
      const draft = await request();
      // Stored whichever case the dialog shows by then.
      bugDraftCache.set(key, toEdit(draft));
      return draft;
    } finally {
      inFlight.delete(key);
    }
  })();
  inFlight.set(key, started);
  return started;
}

export function isDraftInFlight(key: string): boolean {
  return inFlight.has(key);
}

export function resetBugDraftsForTests(): void {
  bugDraftCache.clear();
  inFlight.clear();
}
