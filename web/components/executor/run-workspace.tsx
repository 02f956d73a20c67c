"use client";

import { useEffect, useMemo, useRef, useState, type FocusEvent } from "react";
import { EvidenceAttachDialog } from "@/components/evidence/evidence-attach-dialog";
import { Button } from "@/components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { runProgress } from "@/lib/executions/counts";
import { appendDefectRef } from "@/lib/executions/defect-refs";
import { testCaseIds } from "@/lib/executions/execution-suite";
import { filterCases, nextCaseId } from "@/lib/executions/run-draft";
import { isSaveChord, runShortcut } from "@/lib/executions/shortcuts";
import { RESULT_LABELS, type ExecutionResult } from "@/lib/types/execution";
import { FileBugDialog } from "./file-bug-dialog";
import { ResultBadge } from "./result-badge";
import { RunStateBadge, runSetupLine } from "./run-header-parts";
import { CaseList } from "./run-case-list";
import { CountsStrip } from "./run-counts-strip";
import { DetailsTab } from "./run-details-tab";
import { EvidenceTab } from "./run-evidence-tab";
import { HistoryTab } from "./run-history-tab";
import { NotesTab } from "./run-notes-tab";
import { StepsTab } from "./run-steps-tab";
import { useRunDraft } from "./use-run-draft";
import { ViewCrumb, ViewHeader } from "./view-header";
import type { RunWorkspaceProps } from "./view-props";

type Tab = "details" | "steps" | "evidence" | "notes" | "history";

const RESULT_BUTTONS: readonly { result: ExecutionResult; key: string; tone: string }[] = [
  { result: "pass", key: "P", tone: "text-result-pass hover:text-result-pass" },
  { result: "fail", key: "F", tone: "text-result-fail hover:text-result-fail" },
  { result: "blocked", key: "B", tone: "text-result-blocked hover:text-result-blocked" },
  { result: "no_run", key: "N", tone: "text-muted-foreground" },
];

// Base UI marks open popups; the screen's keys stay off while any is up.
const anyDialogOpen = () => document.querySelector("[role='dialog'], [role='alertdialog']") !== null;

// One run, case by case: read the case, record its result and what was seen.
export function RunWorkspace({ run, suite, allRuns, onSave, onComplete, onReopen, onOpenSummary, onBackHome }: RunWorkspaceProps) {
  const cases = suite.testCases;
  const completed = run.status === "completed";
  const { selectedId, draft, edit, save, flush, select } = useRunDraft({ run, firstCaseId: cases[0]?.id ?? null, onSave });
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<Tab>("details");
  const [attachOpen, setAttachOpen] = useState(false);
  const [bugDialogOpen, setBugDialogOpen] = useState(false);
  const shown = useMemo(() => filterCases(cases, search), [cases, search]);
  const progress = useMemo(() => runProgress(testCaseIds(suite), run.results), [suite, run.results]);
  const selectedCase = cases.find((testCase) => testCase.id === selectedId);

  // A case renumbered or removed elsewhere: start again from the first.
  useEffect(() => {
    if (!selectedCase && cases.length > 0) select(cases[0].id);
  }, [selectedCase, cases, select]);

  const pickCase = (testCaseId: string) => {
    select(testCaseId);
    setTab("details");
  };
  const nextCase = () => {
    flush();
    const next = nextCaseId(shown, selectedId);
    if (next !== null) select(next);
  };
  const complete = () => onComplete(flush());
  const leaveTo = (go: () => void) => () => {
    flush();
    go();
  };

  const keys = useRef({ completed, dialogOpen: attachOpen || bugDialogOpen, save, nextCase });
  keys.current = { completed, dialogOpen: attachOpen || bugDialogOpen, save, nextCase };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const current = keys.current;
      if (current.completed) return;
      // The browser's own Ctrl+S never runs here, even where ours does not.
      if (isSaveChord(event)) event.preventDefault();
      const shortcut = runShortcut(event, { dialogOpen: current.dialogOpen || anyDialogOpen() });
      if (!shortcut) return;
      event.preventDefault();
      if (shortcut.kind === "record") current.save(shortcut.result);
      else if (shortcut.kind === "save") current.save();
      else current.nextCase();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  // The action bar sticks over the page's bottom: a field focused behind it
  // (the Notes box, an evidence tile) is scrolled up to stand above it.
  const actionBar = useRef<HTMLDivElement>(null);
  function keepAboveBar(event: FocusEvent<HTMLDivElement>) {
    const bar = actionBar.current;
    const target = event.target;
    if (!bar || bar.contains(target)) return;
    const box = target.closest("[data-scroll-box]");
    if (!box) return;
    const field = target.getBoundingClientRect();
    const hidden = field.bottom - bar.getBoundingClientRect().top;
    if (hidden <= 0) return;
    // A field taller than the room keeps its top in sight.
    const room = field.top - box.getBoundingClientRect().top;
    box.scrollTop += Math.min(hidden + 8, Math.max(0, room - 8));
  }

  if (cases.length === 0) {
    return (
      <div data-slot="run-workspace" className="flex flex-col gap-6">
        <ViewCrumb onBack={onBackHome} current={run.name} />
        <p className="py-12 text-center text-sm text-muted-foreground">This suite has no test cases to execute.</p>
      </div>
    );
  }

  return (
    <div data-slot="run-workspace" className="@container flex flex-col gap-4" onFocus={keepAboveBar}>
      <ViewHeader
        onBack={leaveTo(onBackHome)}
        crumb={run.name}
        title={run.name}
        badge={<RunStateBadge run={run} />}
        subtitle={runSetupLine(run)}
        actions={
          <>
            <Button variant="outline" onClick={leaveTo(onOpenSummary)}>
              Run Details
            </Button>
            {completed ? <Button onClick={onReopen}>Reopen Run</Button> : <Button onClick={complete}>Complete Run</Button>}
          </>
        }
      />
      <CountsStrip progress={progress} />
      <div className="grid gap-4 @2xl:grid-cols-[15rem_minmax(0,1fr)]">
        <CaseList cases={shown} run={run} selectedId={selectedId} search={search} onSearch={setSearch} onPick={pickCase} />
        {selectedCase && draft && (
          <section aria-label="Selected test case" className="flex min-w-0 flex-col gap-3 rounded-lg border border-border p-3">
            <div className="flex min-w-0 items-start justify-between gap-2">
              <div className="min-w-0">
                <p className="font-mono text-xs text-muted-foreground">{selectedCase.id}</p>
                <h2 className="text-base leading-snug font-semibold break-words">{selectedCase.title}</h2>
              </div>
              <ResultBadge result={draft.result} className="shrink-0" />
            </div>
            <Tabs value={tab} onValueChange={(value) => setTab(value as Tab)}>
              <div className="-mx-1 overflow-x-auto px-1 pb-1">
                <TabsList>
                  <TabsTrigger value="details">Details</TabsTrigger>
                  <TabsTrigger value="steps">{`Steps (${selectedCase.steps.length})`}</TabsTrigger>
                  <TabsTrigger value="evidence">{`Evidence (${draft.evidenceIds.length})`}</TabsTrigger>
                  <TabsTrigger value="notes">Notes</TabsTrigger>
                  <TabsTrigger value="history">History</TabsTrigger>
                </TabsList>
              </div>
              <TabsContent value="details">
                <DetailsTab testCase={selectedCase} />
              </TabsContent>
              <TabsContent value="steps">
                <StepsTab testCase={selectedCase} draft={draft} disabled={completed} edit={edit} />
              </TabsContent>
              <TabsContent value="evidence">
                <EvidenceTab draft={draft} editable={!completed} edit={edit} onUpload={() => setAttachOpen(true)} />
              </TabsContent>
              <TabsContent value="notes">
                <NotesTab draft={draft} completed={completed} edit={edit} onFileBug={() => setBugDialogOpen(true)} />
              </TabsContent>
              <TabsContent value="history">
                <HistoryTab allRuns={allRuns} run={run} testCaseId={selectedCase.id} />
              </TabsContent>
            </Tabs>
          </section>
        )}
      </div>
      {!completed && (
        <div
          data-slot="action-bar"
          ref={actionBar}
          className="sticky -bottom-4 z-10 -mx-2 flex flex-wrap items-center gap-2 border-t border-border bg-background px-2 py-3 md:-bottom-6"
        >
          <Button variant="outline" size="sm" onClick={() => save()}>
            Save Draft
          </Button>
          {RESULT_BUTTONS.map(({ result, key, tone }) => (
            <Button key={result} variant="outline" size="sm" title={`${RESULT_LABELS[result]} (${key})`} className={tone} onClick={() => save(result)}>
              {RESULT_LABELS[result]}
            </Button>
          ))}
          <Button size="sm" className="ml-auto" onClick={nextCase}>
            Next Test
          </Button>
        </div>
      )}
      {!completed && draft && (
        <EvidenceAttachDialog
          open={attachOpen}
          onOpenChange={setAttachOpen}
          attachedIds={draft.evidenceIds}
          onConfirm={(ids) => edit((current) => ({ ...current, evidenceIds: ids }))}
        />
      )}
      {!completed && selectedCase && (
        <FileBugDialog
          open={bugDialogOpen}
          onOpenChange={setBugDialogOpen}
          run={run}
          testCase={selectedCase}
          execution={draft ?? undefined}
          onFiled={(reference) => edit((current) => ({ ...current, defectRef: appendDefectRef(current.defectRef, reference) }))}
        />
      )}
    </div>
  );
}
