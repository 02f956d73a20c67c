"use client";

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { usePendingWrite } from "@/lib/autosave/use-autosave";
import { draftFor, withExecution } from "@/lib/executions/run-draft";
import { nowIso } from "@/lib/storage/types";
import type { ExecutionResult, ExecutionRun, TestCaseExecution } from "@/lib/types/execution";

export const AUTOSAVE_DELAY_MS = 30_000;

interface RunDraftOptions {
  run: ExecutionRun;
  firstCaseId: string | null;
  onSave: (run: ExecutionRun) => Promise<boolean>;
}

export interface RunDraft {
  selectedId: string | null;
  draft: TestCaseExecution | null;
  // Changes the draft; the text is stored by the next save.
  edit: (change: (draft: TestCaseExecution) => TestCaseExecution) => void;
  // Stores the draft (with a new result, if given) and gives the run as stored.
  save: (result?: ExecutionResult) => ExecutionRun;
  // Stores pending edits, if any, and gives the run as stored.
  flush: () => ExecutionRun;
  // Stores pending edits, then shows the case's stored entry.
  select: (testCaseId: string) => void;
}

// The selected case's draft and how it reaches the run. Results are stored at
// once, text when the tester saves, leaves the case, completes the run, 30 s
// after the last edit, or leaves the screen or the window: typed text is
// never dropped. Every save builds on the run as last stored here, not on the
// props of the last render, so two saves in a row never undo each other.
export function useRunDraft({ run, firstCaseId, onSave }: RunDraftOptions): RunDraft {
  const latestRun = useRef(run);
  const onSaveRef = useRef(onSave);
  const [selectedId, setSelectedId] = useState(firstCaseId);
  const selectedRef = useRef(selectedId);
  const [draft, setDraft] = useState(() => (firstCaseId === null ? null : draftFor(run, firstCaseId)));
  const draftRef = useRef(draft);
  const pending = useRef(false);
  const writing = useRef<Promise<boolean> | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const showDraft = (next: TestCaseExecution | null) => {
    draftRef.current = next;
    setDraft(next);
  };
  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const save = useCallback((result?: ExecutionResult): ExecutionRun => {
    const current = latestRun.current;
    const entry = draftRef.current;
    if (current.status === "completed" || entry === null) return current;
    stopTimer();
    const typed = pending.current;
    const stored: TestCaseExecution = { ...entry, ...(result ? { result } : {}), executedAt: nowIso() };
    const next = withExecution(current, stored);
    latestRun.current = next;
    pending.current = false;
    showDraft(stored);
    const write = onSaveRef.current(next);
    writing.current = write;
    void write.then((landed) => {
      if (writing.current === write) writing.current = null;
      // Typed text the write did not store stays on screen, still to be
      // saved by the next save, leaving the case or closing.
      if (!landed && typed && draftRef.current?.testCaseId === stored.testCaseId) pending.current = true;
    });
    return next;
  }, []);

  const flush = useCallback((): ExecutionRun => (pending.current ? save() : latestRun.current), [save]);

  const edit = useCallback(
    (change: (draft: TestCaseExecution) => TestCaseExecution) => {
      const entry = draftRef.current;
      if (latestRun.current.status === "completed" || entry === null) return;
      showDraft(change(entry));
      pending.current = true;
      stopTimer();
      timer.current = setTimeout(() => {
        timer.current = null;
        save();
      }, AUTOSAVE_DELAY_MS);
    },
    [save],
  );

  const select = useCallback(
    (testCaseId: string) => {
      const stored = flush();
      stopTimer();
      pending.current = false;
      selectedRef.current = testCaseId;
      setSelectedId(testCaseId);
      showDraft(draftFor(stored, testCaseId));
    },
    [flush],
  );

  // The store's copy is the truth once it arrives (after a reopen, or a
  // failed write that reloaded what is stored); unsaved text stays on screen.
  useLayoutEffect(() => {
    onSaveRef.current = onSave;
    if (latestRun.current === run) return;
    latestRun.current = run;
    if (run.status === "completed") stopTimer();
    if (!pending.current && selectedRef.current !== null) showDraft(draftFor(run, selectedRef.current));
  }, [run, onSave]);

  // Closing the window or a reload stores what was typed and waits for it.
  usePendingWrite(() => {
    flush();
    return writing.current ?? undefined;
  });
  // So does leaving the screen.
  useEffect(
    () => () => {
      flush();
      stopTimer();
    },
    [flush],
  );

  return { selectedId, draft, edit, save, flush, select };
}
