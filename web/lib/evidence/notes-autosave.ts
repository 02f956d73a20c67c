// The notes editor's save timer. Each report restarts it; when it runs out
// the last report is saved. A pending save stays bound to the case it was
// typed in: a report for another case, or a flush, saves it at once first.
export const NOTES_AUTOSAVE_DELAY_MS = 1_200;

export interface NotesAutosave {
  report(caseId: string, html: string): void;
  // Saves what is pending now (when the user switches case or leaves).
  flush(): void;
  pendingCaseId(): string | null;
}

export function createNotesAutosave(save: (caseId: string, html: string) => void, delay = NOTES_AUTOSAVE_DELAY_MS): NotesAutosave {
  let pending: { caseId: string; html: string } | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    clearTimeout(timer);
    timer = undefined;
    if (!pending) return;
    const { caseId, html } = pending;
    pending = null;
    save(caseId, html);
  };

  return {
    report(caseId, html) {
      if (pending && pending.caseId !== caseId) flush();
      pending = { caseId, html };
      clearTimeout(timer);
      timer = setTimeout(flush, delay);
    },
    flush,
    pendingCaseId: () => pending?.caseId ?? null,
  };
}
