"use client";

import { BugIcon, Loader2Icon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { AiBadge } from "@/components/common/ai-badge";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import {
  bugReportContext,
  canFile,
  connectedTrackers,
  defectReference,
  draftFailureMessage,
  editFromDraft,
  nextOpeningStep,
  setupItems,
  settingsTarget,
  type BugDialogState,
  type BugEdit,
  type TrackerSettingsSet,
} from "@/lib/bugs/dialog-state";
import { bugDraftCache, draftKey, requestDraft } from "@/lib/bugs/draft-cache";
import { attachEvidence, fileBugReport, type UploadState, type UploadTarget } from "@/lib/bugs/filing";
import { appendDefectReference } from "@/lib/executions/run-operations";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { errorMessage } from "@/lib/error-message";
import { draftBugReport } from "@/lib/generation/workflow";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { openExternalUrl } from "@/lib/host/external-url";
import { useSettings } from "@/lib/settings/use-settings";
import { evidenceStore } from "@/lib/stores/evidence-store";
import { useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import { toast } from "@/lib/toast";
import { useAzureSettings, useGithubSettings, useJiraSettings, useTrelloSettings } from "@/lib/trackers/settings-hooks";
import type { IntegrationProviderId } from "@/lib/trackers/types";
import type { ExecutionRun, TestCaseExecution } from "@/lib/types/execution";
import { BugDraftForm } from "./bug-draft-form";
import { DraftErrorBody, DraftingBody, DuplicateBody, FiledBody, SetupBody } from "./bug-dialog-states";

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

export function FileBugDialog(props: FileBugDialogProps) {
  return (
    <FormDialog open={props.open} onClose={() => props.onOpenChange(false)}>
      <FileBugContent {...props} />
    </FormDialog>
  );
}

function FileBugContent({ open, onOpenChange, run, testCase, execution, suite, onFiled }: FileBugDialogProps) {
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
    openExternalUrl(url).catch((error: unknown) => toast.error(errorMessage(error, "Couldn't open the ticket.")));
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
      body = <DraftingBody />;
      break;
    case "confirm-duplicate":
      body = <DuplicateBody existingRef={opening?.existingRef ?? existingRef} />;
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
      body = <SetupBody items={state.items} />;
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
      body = <DraftErrorBody message={state.message} onRetry={restart} />;
      break;
    case "filed":
      body = (
        <FiledBody
          issueKey={state.key}
          url={state.url}
          upload={upload}
          uploadCount={uploadCount.current}
          uploadTracker={uploadTracker}
          onOpenTicket={openTicket}
          onRetryFailed={retryFailed}
        />
      );
      break;
    case "ready":
    case "filing": {
      const filing = state.kind === "filing";
      body = (
        <BugDraftForm
          edit={edit}
          onChange={change}
          connected={connected}
          trackersLoaded={trackersLoaded}
          filing={filing}
          onRegenerate={regenerate}
          onConnectTracker={() => goTo("/settings?tab=integrations")}
        />
      );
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
      break;
    }
  }

  return (
    <>
      <DialogContent className="flex max-h-[calc(100vh-2rem)] flex-col sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <BugIcon aria-hidden className="size-5" />
            File Bug Report
            <AiBadge />
          </DialogTitle>
        </DialogHeader>
        <div className="-mx-1 min-h-0 overflow-y-auto px-1">{body}</div>
        {footer && <DialogFooter>{footer}</DialogFooter>}
      </DialogContent>
    </>
  );
}
