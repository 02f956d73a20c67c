"use client";

import { BugIcon, ChevronDownIcon, ExternalLinkIcon, KeyRoundIcon, Link2Icon, Loader2Icon, RefreshCwIcon, SparklesIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useId, useMemo, useRef, useState, type ReactNode } from "react";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import {
  bugReportContext,
  canFile,
  connectedTrackers,
  defectReference,
  draftFailureMessage,
  editFromDraft,
  isWebUrl,
  nextOpeningStep,
  setupItems,
  settingsTarget,
  TRACKER_LABELS,
  type BugDialogState,
  type BugEdit,
  type TrackerSettingsSet,
} from "@/lib/bugs/dialog-state";
import { bugDraftCache, draftKey, requestDraft } from "@/lib/bugs/draft-cache";
import { attachEvidence, fileBugReport, missingEvidenceText, uploadStatusText, type UploadState, type UploadTarget } from "@/lib/bugs/filing";
import { appendDefectReference } from "@/lib/executions/run-operations";
import { PRIORITIES, SEVERITIES, type Priority, type Severity, type TestCase, type TestSuite } from "@/lib/generation/types";
import { draftBugReport } from "@/lib/generation/workflow";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { openExternalUrl } from "@/lib/host/external-url";
import { useSettings } from "@/lib/settings/use-settings";
import { evidenceStore } from "@/lib/stores/evidence-store";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { toast } from "@/lib/toast";
import { AzureDevOpsIcon, GitHubIcon, JiraIcon, TrelloIcon } from "@/lib/trackers/icons";
import { useAzureSettings, useGithubSettings, useJiraSettings, useTrelloSettings } from "@/lib/trackers/settings-hooks";
import type { IntegrationProviderId } from "@/lib/trackers/types";
import type { ExecutionRun, TestCaseExecution } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

export interface FileBugDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  run: ExecutionRun;
  testCase: TestCase;
  // The case's entry as the run screen holds it (its draft while unsaved).
  execution: TestCaseExecution | undefined;
  // The run's suite; looked up from the suite store when not given.
  suite?: TestSuite;
  // When given, the run screen takes the reference into its own entry and
  // stores it; otherwise it is added to the stored run here.
  onFiled?(reference: string): void;
}

const TRACKER_ICONS: Record<IntegrationProviderId, (props: { className?: string }) => ReactNode> = {
  jira: JiraIcon,
  azure: AzureDevOpsIcon,
  github: GitHubIcon,
  trello: TrelloIcon,
};

const FIELD_TEXT = "text-sm font-medium";
const CONTROL =
  "w-full rounded-md border border-input bg-background px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40";
const SELECT = "h-9 w-full appearance-none rounded-md border border-input bg-background pr-8 pl-3 text-sm outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40";

const EMPTY_EDIT: BugEdit = {
  title: "",
  description: "",
  stepsText: "",
  expectedResult: "",
  actualResult: "",
  severity: "Major",
  priority: "Medium",
  provider: null,
};

// Keeps the state object when its kind is unchanged, so settings arriving
// while waiting cause no further renders.
function sameKind(kind: "confirm-duplicate" | "drafting") {
  return (current: BugDialogState): BugDialogState => (current.kind === kind ? current : { kind });
}

interface Opening {
  // The defect reference as it stood when the dialog opened.
  existingRef: string;
  confirmed: boolean;
  started: boolean;
}

function Field({ label, htmlFor, children }: { label: string; htmlFor: string; children: ReactNode }) {
  return (
    <div className="flex min-w-0 flex-col gap-1">
      <label htmlFor={htmlFor} className={FIELD_TEXT}>
        {label}
      </label>
      {children}
    </div>
  );
}

function Select({ id, value, onChange, children, lead }: { id: string; value: string; onChange(value: string): void; children: ReactNode; lead?: ReactNode }) {
  return (
    <div className="relative">
      {lead && <span className="pointer-events-none absolute top-1/2 left-2.5 -translate-y-1/2 [&_svg]:size-4">{lead}</span>}
      <select id={id} value={value} onChange={(event) => onChange(event.currentTarget.value)} className={cn(SELECT, lead ? "pl-8" : undefined)}>
        {children}
      </select>
      <ChevronDownIcon aria-hidden className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 text-muted-foreground" />
    </div>
  );
}

export function FileBugDialog(props: FileBugDialogProps) {
  return (
    <FormDialog open={props.open} onClose={() => props.onOpenChange(false)}>
      <FileBugContent {...props} />
    </FormDialog>
  );
}

function FileBugContent({ open, onOpenChange, run, testCase, execution, suite, onFiled }: FileBugDialogProps) {
  const ids = useId();
  const router = useRouter();
  const { settings, loaded: settingsLoaded } = useSettings();
  const jira = useJiraSettings();
  const azure = useAzureSettings();
  const github = useGithubSettings();
  const trello = useTrelloSettings();
  // Only the feature name is read when no suite is given.
  const { summaries } = useTestSuiteSummaries();
  const trackersLoaded = jira.loaded && azure.loaded && github.loaded && trello.loaded;
  const trackerSettings: TrackerSettingsSet = useMemo(
    () => ({ jira: jira.jiraSettings, azure: azure.azureSettings, github: github.githubSettings, trello: trello.trelloSettings }),
    [jira.jiraSettings, azure.azureSettings, github.githubSettings, trello.trelloSettings],
  );
  const connected = useMemo(() => connectedTrackers(trackerSettings), [trackerSettings]);
  const setup = useMemo(() => setupItems(settings, connected), [settings, connected]);

  const [state, setState] = useState<BugDialogState>({ kind: "drafting" });
  const [edit, setEdit] = useState<BugEdit>(EMPTY_EDIT);
  const [opening, setOpening] = useState<Opening | null>(null);
  const [upload, setUpload] = useState<UploadState>({ kind: "idle" });
  const [uploadTracker, setUploadTracker] = useState<IntegrationProviderId | null>(null);
  const lastTarget = useRef<UploadTarget | null>(null);
  const uploadCount = useRef(0);
  const defaultChosen = useRef(false);

  const key = draftKey(run.id, testCase.id);
  // Which case a late draft may still fill in.
  const shownKey = useRef(key);
  shownKey.current = key;
  const latest = useRef({ trackerSettings });
  latest.current = { trackerSettings };

  const actualResult = execution?.actualResult ?? "";
  const notes = execution?.notes ?? "";
  const evidenceIds = execution?.evidenceIds ?? [];
  const existingRef = execution?.defectRef ?? "";
  const featureSuite = suite ?? summaries.find((candidate) => candidate.id === run.suiteId);

  // The reference is read once per opening; a bug filed meanwhile must not
  // turn the open dialog into a duplicate question.
  const existingRefNow = useRef(existingRef);
  existingRefNow.current = existingRef;
  useEffect(() => {
    if (open) {
      setOpening({ existingRef: existingRefNow.current, confirmed: false, started: false });
      return;
    }
    setOpening(null);
    setUpload({ kind: "idle" });
    lastTarget.current = null;
  }, [open]);

  useEffect(() => {
    if (defaultChosen.current || !trackersLoaded) return;
    defaultChosen.current = true;
    setEdit((current) => ({ ...current, provider: connected[0] ?? null }));
  }, [trackersLoaded, connected]);

  // Each change of an editable draft is kept for this run and case.
  useEffect(() => {
    if (open && (state.kind === "ready" || state.kind === "filing")) bugDraftCache.set(key, edit);
  }, [open, state.kind, key, edit]);

  useEffect(() => {
    if (!open || !opening) return;
    const step = nextOpeningStep({
      existingRef: opening.existingRef,
      duplicateConfirmed: opening.confirmed,
      settingsLoaded: settingsLoaded && trackersLoaded,
      started: opening.started,
      hasCachedDraft: bugDraftCache.has(key),
      setup,
    });
    switch (step.kind) {
      case "none":
        return;
      case "confirm-duplicate":
        setState(sameKind("confirm-duplicate"));
        return;
      case "wait":
        setState(sameKind("drafting"));
        return;
      case "restore": {
        setOpening({ ...opening, started: true });
        const cached = bugDraftCache.get(key);
        if (cached) setEdit((current) => ({ ...cached, provider: cached.provider ?? current.provider }));
        setState({ kind: "ready" });
        return;
      }
      case "setup-required":
        setOpening({ ...opening, started: true });
        setState({ kind: "setup-required", items: step.items });
        return;
      case "draft": {
        setOpening({ ...opening, started: true });
        setState({ kind: "drafting" });
        const priority = testCase.priority;
        setEdit((current) => ({ ...current, priority }));
        const context = bugReportContext(featureSuite, testCase, run, actualResult, notes);
        const requestedFor = key;
        requestDraft(
          requestedFor,
          () => draftBugReport(context, settings),
          (draft) => editFromDraft(draft, { priority, provider: null }),
        ).then(
          (draft) => {
            if (shownKey.current !== requestedFor) return;
            setEdit((current) => editFromDraft(draft, current));
            setState({ kind: "ready" });
          },
          (error: unknown) => {
            if (shownKey.current !== requestedFor) return;
            setState({ kind: "error", message: draftFailureMessage(error, settings) });
          },
        );
        return;
      }
    }
  }, [open, opening, settingsLoaded, trackersLoaded, key, setup, settings, testCase, run, featureSuite, actualResult, notes]);

  const restart = () => setOpening((current) => (current ? { ...current, started: false } : current));

  const regenerate = () => {
    bugDraftCache.delete(key);
    setState({ kind: "drafting" });
    restart();
  };

  const startUpload = async (target: UploadTarget, idsToSend: readonly string[], missingBefore: readonly string[] = []) => {
    lastTarget.current = target;
    setUploadTracker(target.tracker);
    let items = evidenceStore.get()?.evidenceItems;
    if (!items) {
      await evidenceStore.ensureLoaded().catch(() => {});
      items = evidenceStore.get()?.evidenceItems ?? [];
    }
    await attachEvidence({
      target,
      ids: idsToSend,
      settings: latest.current.trackerSettings,
      items,
      readFile: (id) => getEvidenceFileStore().read(id),
      onState: setUpload,
      missingBefore,
    });
  };

  const fileBug = async () => {
    const tracker = edit.provider;
    if (!tracker || !canFile(edit, state)) return;
    setState({ kind: "filing" });
    const filedKey = key;
    const issue = await fileBugReport(tracker, trackerSettings, edit);
    if (!issue) {
      setState({ kind: "ready" });
      return;
    }
    bugDraftCache.delete(filedKey);
    setState({ kind: "filed", key: issue.key, url: issue.url });
    const reference = defectReference(issue.key, issue.url);
    if (onFiled) onFiled(reference);
    else void appendDefectReference(run.id, testCase.id, reference);
    uploadCount.current = evidenceIds.length;
    void startUpload({ tracker, ticketId: issue.id }, evidenceIds);
  };

  const retryFailed = () => {
    const target = lastTarget.current;
    if (!target || upload.kind !== "done" || upload.failed.length === 0) return;
    void startUpload(
      target,
      upload.failed.map((file) => file.id),
      upload.missing,
    );
  };

  const goTo = (href: string) => {
    onOpenChange(false);
    router.push(href);
  };

  const openTicket = (url: string) => {
    openExternalUrl(url).catch((error: unknown) => toast.error(error instanceof Error ? error.message : "Couldn't open the ticket."));
  };

  const change = <K extends keyof BugEdit>(field: K, value: BugEdit[K]) => setEdit((current) => ({ ...current, [field]: value }));

  const editing = state.kind === "ready" || state.kind === "filing";
  // The draft as it first showed in this opening: edits are measured from it.
  const [shownDraft, setShownDraft] = useState<BugEdit | null>(null);
  const shown = open && editing;
  if (shown && shownDraft === null) setShownDraft(edit);
  else if (!shown && shownDraft !== null) setShownDraft(null);
  // Discarded edits leave the kept draft as it first showed.
  const cancel = useDiscardGuard(
    shown && shownDraft !== null && !sameFormValues(edit, shownDraft),
    () => onOpenChange(false),
    () => {
      if (!shownDraft) return;
      setEdit(shownDraft);
      bugDraftCache.set(key, shownDraft);
    },
  );
  const titleBlank = edit.title.trim() === "";

  let body: ReactNode;
  let footer: ReactNode = null;
  switch (state.kind) {
    case "drafting":
      body = (
        <div className="flex flex-col items-center gap-3 py-10 text-sm text-muted-foreground" role="status">
          <Loader2Icon aria-hidden className="size-6 animate-spin" />
          Drafting a bug report from this failed test...
        </div>
      );
      break;
    case "confirm-duplicate":
      body = (
        <div className="flex flex-col gap-2 text-sm">
          <p>A bug has already been filed for this test case:</p>
          <p className="rounded-md border border-border bg-muted/50 px-3 py-2 font-mono text-xs break-all">{opening?.existingRef ?? existingRef}</p>
          <p>File another bug report for the same failure?</p>
        </div>
      );
      footer = (
        <>
          <Button variant="outline" onClick={cancel}>
            Cancel
          </Button>
          <Button onClick={() => setOpening((current) => (current ? { ...current, confirmed: true } : current))}>File Another Bug Report</Button>
        </>
      );
      break;
    case "setup-required":
      body = (
        <div className="flex flex-col gap-3 text-sm">
          <p>A couple of things need setting up first:</p>
          <ul className="flex flex-col gap-2">
            {state.items.map((item) => (
              <li key={item.kind} className="flex items-center gap-2 rounded-md border border-border px-3 py-2">
                {item.kind === "model" ? (
                  <KeyRoundIcon aria-hidden className="size-4 text-muted-foreground" />
                ) : (
                  <Link2Icon aria-hidden className="size-4 text-muted-foreground" />
                )}
                {item.label}
              </li>
            ))}
          </ul>
        </div>
      );
      footer = (
        <>
          <Button variant="outline" onClick={cancel}>
            Cancel
          </Button>
          <Button onClick={() => goTo(settingsTarget(state.items))}>Go to Settings</Button>
        </>
      );
      break;
    case "error":
      body = (
        <div className="flex flex-col items-center gap-3 py-6 text-center text-sm">
          <p role="alert" className="text-destructive">
            {state.message}
          </p>
          <Button variant="outline" onClick={restart}>
            <RefreshCwIcon aria-hidden />
            Try Again
          </Button>
        </div>
      );
      break;
    case "filed": {
      const status = uploadStatusText(upload, uploadCount.current, uploadTracker);
      const missing = missingEvidenceText(upload);
      body = (
        <div className="flex flex-col items-center gap-3 py-6 text-center text-sm">
          <p className="text-base font-medium">Bug filed: {state.key}</p>
          {isWebUrl(state.url) && (
            <Button variant="outline" onClick={() => openTicket(state.url)}>
              <ExternalLinkIcon aria-hidden />
              Open Ticket
            </Button>
          )}
          {status && (
            <p className="flex items-center gap-2 text-muted-foreground" role="status">
              {upload.kind === "attaching" && <Loader2Icon aria-hidden className="size-4 animate-spin" />}
              {status}
            </p>
          )}
          {missing && <p className="text-muted-foreground">{missing}</p>}
          {upload.kind === "done" && upload.failed.length > 0 && (
            <Button variant="outline" onClick={retryFailed}>
              <RefreshCwIcon aria-hidden />
              Retry Failed Attachments
            </Button>
          )}
        </div>
      );
      break;
    }
    case "ready":
    case "filing":
      body = null;
      break;
  }

  if (editing) {
    const Icon = edit.provider ? TRACKER_ICONS[edit.provider] : null;
    body = (
      <div className="flex flex-col gap-3">
        <p className="flex flex-wrap items-center gap-2 rounded-md border border-primary/25 bg-primary/5 px-3 py-2 text-xs">
          <SparklesIcon aria-hidden className="size-3.5 text-primary" />
          AI-drafted from the failed execution. Review and edit before filing.
          <button type="button" className="font-medium text-primary underline-offset-4 hover:underline" onClick={regenerate} disabled={state.kind === "filing"}>
            Regenerate
          </button>
        </p>
        {/* Where the bug goes comes first, in sight without scrolling in a small window. */}
        <div className="grid grid-cols-3 gap-3">
          <Field label="Priority" htmlFor={`${ids}-priority`}>
            <Select id={`${ids}-priority`} value={edit.priority} onChange={(value) => change("priority", value as Priority)}>
              {PRIORITIES.map((option) => (
                <option key={option}>{option}</option>
              ))}
            </Select>
          </Field>
          <Field label="Severity" htmlFor={`${ids}-severity`}>
            <Select id={`${ids}-severity`} value={edit.severity} onChange={(value) => change("severity", value as Severity)}>
              {SEVERITIES.map((option) => (
                <option key={option}>{option}</option>
              ))}
            </Select>
          </Field>
          {trackersLoaded && connected.length === 0 ? (
            <div className="flex min-w-0 flex-col gap-1">
              <span className={FIELD_TEXT}>File To</span>
              <Button variant="outline" onClick={() => goTo("/settings?tab=integrations")}>
                Connect a Tracker
              </Button>
            </div>
          ) : (
            <Field label="File To" htmlFor={`${ids}-tracker`}>
              <Select
                id={`${ids}-tracker`}
                value={edit.provider ?? ""}
                onChange={(value) => change("provider", value === "" ? null : (value as IntegrationProviderId))}
                lead={Icon ? <Icon /> : undefined}
              >
                {edit.provider === null && <option value="">Select...</option>}
                {connected.map((tracker) => (
                  <option key={tracker} value={tracker}>
                    {TRACKER_LABELS[tracker]}
                  </option>
                ))}
              </Select>
            </Field>
          )}
        </div>
        <Field label="Title" htmlFor={`${ids}-title`}>
          <Input
            id={`${ids}-title`}
            value={edit.title}
            aria-invalid={titleBlank || undefined}
            aria-describedby={titleBlank ? `${ids}-title-error` : undefined}
            onChange={(event) => change("title", event.currentTarget.value)}
          />
          {titleBlank && (
            <span id={`${ids}-title-error`} className="text-xs text-destructive">
              Title is required.
            </span>
          )}
        </Field>
        <Field label="Description" htmlFor={`${ids}-description`}>
          <textarea id={`${ids}-description`} rows={3} className={CONTROL} value={edit.description} onChange={(event) => change("description", event.currentTarget.value)} />
        </Field>
        <Field label="Steps to Reproduce (one per line)" htmlFor={`${ids}-steps`}>
          <textarea id={`${ids}-steps`} rows={5} className={CONTROL} value={edit.stepsText} onChange={(event) => change("stepsText", event.currentTarget.value)} />
        </Field>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Expected Result" htmlFor={`${ids}-expected`}>
            <textarea id={`${ids}-expected`} rows={4} className={CONTROL} value={edit.expectedResult} onChange={(event) => change("expectedResult", event.currentTarget.value)} />
          </Field>
          <Field label="Actual Result" htmlFor={`${ids}-actual`}>
            <textarea id={`${ids}-actual`} rows={4} className={CONTROL} value={edit.actualResult} onChange={(event) => change("actualResult", event.currentTarget.value)} />
          </Field>
        </div>
      </div>
    );
    const filing = state.kind === "filing";
    footer = (
      <>
        <Button variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button disabled={edit.provider === null || titleBlank || filing} onClick={() => void fileBug()}>
          {filing ? <Loader2Icon aria-hidden className="animate-spin" /> : <BugIcon aria-hidden />}
          File Bug Report
        </Button>
      </>
    );
  }

  return (
    <>
      <DialogContent className="flex max-h-[calc(100vh-2rem)] flex-col sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <BugIcon aria-hidden className="size-5" />
            File Bug Report
            <span className="rounded bg-primary/15 px-1 text-[10px] font-semibold text-primary">AI</span>
          </DialogTitle>
        </DialogHeader>
        <div className="-mx-1 min-h-0 overflow-y-auto px-1">{body}</div>
        {footer && <DialogFooter>{footer}</DialogFooter>}
      </DialogContent>
    </>
  );
}
