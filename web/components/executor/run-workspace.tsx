"use client";

import { BanIcon, CircleCheckIcon, CircleIcon, CircleMinusIcon, CircleXIcon, SparklesIcon, UploadIcon, XIcon } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type ComponentType, type FocusEvent, type ReactNode } from "react";
import { SearchInput } from "@/components/common/search-input";
import { EvidenceAttachDialog } from "@/components/evidence/evidence-attach-dialog";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { resultOf, runProgress } from "@/lib/executions/counts";
import { appendDefectRef, parseDefectRefs } from "@/lib/executions/defect-refs";
import { testCaseIds } from "@/lib/executions/execution-suite";
import { filterCases, nextCaseId, runHistory, stepActual, withStepResult } from "@/lib/executions/run-draft";
import { isSaveChord, runShortcut } from "@/lib/executions/shortcuts";
import { formatDateTime } from "@/lib/format";
import type { TestCase } from "@/lib/generation/types";
import { openExternalUrl } from "@/lib/host/external-url";
import { useEvidence } from "@/lib/stores/use-evidence";
import { PRIORITY_BADGE_CLASSES } from "@/lib/suites/constants";
import { toast } from "@/lib/toast";
import { errorMessage } from "@/lib/error-message";
import { RESULT_LABELS, type ExecutionResult, type ExecutionRun, type TestCaseExecution } from "@/lib/types/execution";
import { cn } from "@/lib/utils";
import { FileBugDialog } from "./file-bug-dialog";
import { ResultBadge } from "./result-badge";
import { RunStateBadge, runSetupLine } from "./run-header-parts";
import { useRunDraft } from "./use-run-draft";
import { ViewCrumb, ViewHeader } from "./view-header";
import type { RunWorkspaceProps } from "./view-props";
import { shownThumbnail } from "@/lib/evidence/media";

type Tab = "details" | "steps" | "evidence" | "notes" | "history";

const RESULT_ICONS: Readonly<Record<ExecutionResult, { icon: ComponentType<{ className?: string }>; tone: string }>> = {
  pass: { icon: CircleCheckIcon, tone: "text-result-pass" },
  fail: { icon: CircleXIcon, tone: "text-result-fail" },
  blocked: { icon: BanIcon, tone: "text-result-blocked" },
  no_run: { icon: CircleIcon, tone: "text-muted-foreground/50" },
  na: { icon: CircleMinusIcon, tone: "text-muted-foreground/50" },
};

const RESULT_BUTTONS: readonly { result: ExecutionResult; key: string; tone: string }[] = [
  { result: "pass", key: "P", tone: "text-result-pass hover:text-result-pass" },
  { result: "fail", key: "F", tone: "text-result-fail hover:text-result-fail" },
  { result: "blocked", key: "B", tone: "text-result-blocked hover:text-result-blocked" },
  { result: "no_run", key: "N", tone: "text-muted-foreground" },
];

const BUG_TOOLTIP = "Uses AI to draft the report. Consumes your AI provider's tokens.";

const TEXTAREA =
  "w-full resize-y rounded-md border border-input bg-background px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-50";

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

function CountsStrip({ progress }: { progress: ReturnType<typeof runProgress> }) {
  const { counts, total, percent } = progress;
  const figures: [string, number, string][] = [
    ["Total", total, "text-foreground"],
    ["Passed", counts.pass, "text-result-pass"],
    ["Failed", counts.fail, "text-result-fail"],
    ["Blocked", counts.blocked, "text-result-blocked"],
    ["No Run", counts.no_run, "text-muted-foreground"],
  ];
  return (
    <div data-slot="run-counts" className="flex flex-col gap-2 rounded-lg border border-border px-3 py-2">
      <ul aria-label="Run counts" className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
        {figures.map(([label, value, tone]) => (
          <li key={label}>
            <span className={cn("font-semibold tabular-nums", tone)}>{value}</span> <span className="text-muted-foreground">{label}</span>
          </li>
        ))}
      </ul>
      <div className="flex items-center gap-3">
        <div
          role="progressbar"
          aria-label="Run progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="h-1.5 flex-1 overflow-hidden rounded-full bg-muted"
        >
          <div className="h-full rounded-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-xs text-muted-foreground tabular-nums">{`${percent}% Complete`}</span>
      </div>
    </div>
  );
}

function CaseList({
  cases,
  run,
  selectedId,
  search,
  onSearch,
  onPick,
}: {
  cases: TestCase[];
  run: ExecutionRun;
  selectedId: string | null;
  search: string;
  onSearch: (text: string) => void;
  onPick: (testCaseId: string) => void;
}) {
  const list = useRef<HTMLUListElement>(null);
  // Next Test walks the list: keep the selected row in sight within the
  // list, without moving the page away from what the tester reads.
  useEffect(() => {
    const box = list.current;
    const row = box?.querySelector("[aria-current=true]");
    if (!box || !row) return;
    const outer = box.getBoundingClientRect();
    const inner = row.getBoundingClientRect();
    if (inner.top < outer.top) box.scrollTop -= outer.top - inner.top;
    else if (inner.bottom > outer.bottom) box.scrollTop += inner.bottom - outer.bottom;
  }, [selectedId]);
  return (
    <div className="flex min-w-0 flex-col gap-2">
      <SearchInput value={search} onChange={onSearch} placeholder="Search test cases..." aria-label="Search test cases" />
      <ul ref={list} aria-label="Test cases" className="flex max-h-52 flex-col gap-1 overflow-y-auto @2xl:max-h-[calc(100vh-19rem)]">
        {cases.map((testCase, index) => {
          const result = resultOf(run.results, testCase.id);
          const { icon: Icon, tone } = RESULT_ICONS[result];
          const selected = testCase.id === selectedId;
          return (
            <li key={`${testCase.id}-${index}`}>
              <button
                type="button"
                aria-current={selected ? "true" : undefined}
                data-case-id={testCase.id}
                onClick={() => onPick(testCase.id)}
                className={cn(
                  "flex w-full items-center gap-2 rounded-md border border-transparent px-2 py-1.5 text-left outline-none hover:bg-muted/60 focus-visible:ring-2 focus-visible:ring-ring",
                  selected && "border-primary/30 bg-primary/10 hover:bg-primary/10",
                )}
              >
                <Icon aria-label={RESULT_LABELS[result]} className={cn("size-4 shrink-0", tone)} />
                <span className="shrink-0 font-mono text-xs text-muted-foreground">{testCase.id}</span>
                <span className="min-w-0 flex-1 truncate text-sm" title={testCase.title}>
                  {testCase.title}
                </span>
                <span className={cn("shrink-0 rounded border px-1 text-[10px] leading-4 font-medium", PRIORITY_BADGE_CLASSES[testCase.priority])}>
                  {testCase.priority}
                </span>
              </button>
            </li>
          );
        })}
        {cases.length === 0 && <li className="px-2 py-4 text-center text-sm text-muted-foreground">No test cases match.</li>}
      </ul>
    </div>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{label}</h3>
      {children}
    </div>
  );
}

function DetailsTab({ testCase }: { testCase: TestCase }) {
  const fields: [string, string][] = [
    ["Description", testCase.objective],
    ["Preconditions", testCase.preconditions],
    ["Test Data", testCase.testData],
  ];
  return (
    <div className="flex flex-col gap-3">
      {fields.map(([label, value]) => (
        <Field key={label} label={label}>
          <p className="text-sm break-words whitespace-pre-wrap">{value.trim() === "" ? "—" : value}</p>
        </Field>
      ))}
    </div>
  );
}

interface EditProps {
  draft: TestCaseExecution;
  edit: (change: (draft: TestCaseExecution) => TestCaseExecution) => void;
}

function StepsTab({ testCase, draft, disabled, edit }: EditProps & { testCase: TestCase; disabled: boolean }) {
  return (
    <div className="flex flex-col gap-3">
      {testCase.steps.length > 0 && (
        <table className="w-full table-fixed text-sm">
          <thead className="text-left text-xs text-muted-foreground">
            <tr>
              <th className="w-10 pb-1 font-medium">Step</th>
              <th className="pb-1 font-medium">Action</th>
              <th className="w-[42%] pb-1 font-medium">Actual Result</th>
            </tr>
          </thead>
          <tbody>
            {testCase.steps.map((step, index) => (
              <tr key={index} className="border-t border-border align-top">
                <td className="py-1.5 tabular-nums text-muted-foreground">{index + 1}</td>
                <td className="py-1.5 pr-2 break-words whitespace-pre-wrap">{step}</td>
                <td className="py-1">
                  <Input
                    aria-label={`Actual result of step ${index + 1}`}
                    className="h-8"
                    disabled={disabled}
                    value={stepActual(draft.stepResults, index)}
                    onChange={(event) => {
                      const text = event.currentTarget.value;
                      edit((current) => ({ ...current, stepResults: withStepResult(current.stepResults, index, text) }));
                    }}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <p className="text-sm break-words whitespace-pre-wrap">
        <span className="font-medium">Expected: </span>
        {testCase.expectedResults}
      </p>
      <label className="flex flex-col gap-1 text-sm font-medium">
        Actual Result (Overall)
        <textarea
          rows={2}
          disabled={disabled}
          value={draft.actualResult}
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, actualResult: text }));
          }}
          className={cn(TEXTAREA, "font-normal")}
        />
      </label>
    </div>
  );
}

function EvidenceTab({ draft, editable, edit, onUpload }: EditProps & { editable: boolean; onUpload: () => void }) {
  const { evidenceItems } = useEvidence();
  const byId = useMemo(() => new Map(evidenceItems.map((item) => [item.id, item])), [evidenceItems]);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-sm font-medium">Attached Evidence</h3>
        {editable && (
          <Button variant="outline" size="sm" onClick={onUpload}>
            <UploadIcon /> Upload
          </Button>
        )}
      </div>
      {draft.evidenceIds.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No evidence attached yet.</p>
      ) : (
        <ul aria-label="Attached evidence" className="grid grid-cols-[repeat(auto-fill,minmax(6rem,1fr))] gap-2">
          {draft.evidenceIds.map((id, index) => {
            const item = byId.get(id);
            const label = item?.name || id;
            return (
              <li key={`${id}-${index}`} className="group relative aspect-square overflow-hidden rounded-md border border-border bg-muted" title={label}>
                {shownThumbnail(item?.thumbnailDataUrl) ? (
                  <img src={shownThumbnail(item?.thumbnailDataUrl)!} alt={label} className="size-full object-cover" />
                ) : (
                  <span className="flex size-full items-center justify-center p-2 text-center text-xs break-all text-muted-foreground">{label}</span>
                )}
                {editable && (
                  <button
                    type="button"
                    aria-label={`Remove ${label}`}
                    onClick={() => edit((current) => ({ ...current, evidenceIds: current.evidenceIds.filter((_, at) => at !== index) }))}
                    className="absolute top-1 right-1 flex size-6 items-center justify-center rounded-full bg-background/90 text-foreground opacity-0 shadow outline-none group-hover:opacity-100 focus-visible:opacity-100 focus-visible:ring-2 focus-visible:ring-ring"
                  >
                    <XIcon className="size-3.5" />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function NotesTab({ draft, completed, edit, onFileBug }: EditProps & { completed: boolean; onFileBug: () => void }) {
  const refs = parseDefectRefs(draft.defectRef);
  const open = (url: string) => {
    openExternalUrl(url).catch((error: unknown) => toast.error(errorMessage(error)));
  };
  return (
    <div className="flex flex-col gap-3">
      <label className="flex flex-col gap-1 text-sm font-medium">
        Defect Reference
        <Input
          disabled={completed}
          placeholder="e.g. BUG-123"
          value={draft.defectRef}
          className="font-normal"
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, defectRef: text }));
          }}
        />
      </label>
      {(refs.length > 0 || (!completed && draft.result === "fail")) && (
        <div className="flex flex-wrap items-center gap-2">
          {!completed && draft.result === "fail" && (
            <Tooltip>
              <TooltipTrigger render={<Button variant="outline" size="sm" onClick={onFileBug} />}>
                {draft.defectRef.trim() === "" ? "File Bug Report" : "File Another Bug Report"}
                <span className="inline-flex items-center gap-0.5 rounded bg-primary/10 px-1 text-[10px] font-semibold text-primary">
                  <SparklesIcon className="size-3" aria-hidden />
                  AI
                </span>
              </TooltipTrigger>
              <TooltipContent>{BUG_TOOLTIP}</TooltipContent>
            </Tooltip>
          )}
          {refs.map((ref, index) => (
            <a
              key={`${ref.url}-${index}`}
              href={ref.url}
              target="_blank"
              rel="noopener noreferrer"
              className="text-sm text-primary underline-offset-4 hover:underline"
              onClick={(event) => {
                event.preventDefault();
                open(ref.url);
              }}
            >
              {`Open ${ref.key}`}
            </a>
          ))}
        </div>
      )}
      <label className="flex flex-col gap-1 text-sm font-medium">
        Notes
        <textarea
          rows={5}
          disabled={completed}
          value={draft.notes}
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, notes: text }));
          }}
          className={cn(TEXTAREA, "font-normal")}
        />
      </label>
    </div>
  );
}

function HistoryTab({ allRuns, run, testCaseId }: { allRuns: ExecutionRun[]; run: ExecutionRun; testCaseId: string }) {
  const history = useMemo(() => runHistory(allRuns, run, testCaseId), [allRuns, run, testCaseId]);
  if (history.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">No previous runs recorded this test case yet.</p>;
  return (
    <ul aria-label="Earlier runs of this case" className="flex flex-col divide-y divide-border">
      {history.map(({ run: other, execution }) => (
        <li key={other.id} className="flex items-center gap-3 py-2 text-sm">
          <span className="min-w-0 flex-1 truncate font-medium">{other.name}</span>
          <span className="shrink-0 text-xs text-muted-foreground">{formatDateTime(execution.executedAt ?? other.startedAt)}</span>
          <ResultBadge result={execution.result} />
        </li>
      ))}
    </ul>
  );
}
