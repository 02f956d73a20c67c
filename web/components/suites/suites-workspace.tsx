"use client";

import { FileTextIcon, PlusIcon, SparklesIcon, Trash2Icon, UploadIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useDeferredValue, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { RecycleBinDialog } from "@/components/common/recycle-bin-dialog";
import { SearchInput } from "@/components/common/search-input";
import { Button } from "@/components/ui/button";
import { activityMessages, optimizationChanges } from "@/lib/activity/messages";
import { errorMessage } from "@/lib/error-message";
import { plural } from "@/lib/format";
import { generateAdditionalCategoryCoverage, reviewTestCaseAccuracy } from "@/lib/generation";
import { rewriteTraceability } from "@/lib/generation/ids";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { useSettings } from "@/lib/settings";
import { logActivity } from "@/lib/stores/activity-store";
import { useElapsedSeconds, useGenerateSession } from "@/lib/stores/generate-session-store";
import { executionRunsStore } from "@/lib/stores/execution-runs-store";
import { heldTestSuite } from "@/lib/stores/test-suites-store";
import { useTestSuite, useTestSuiteSummaries } from "@/lib/stores/use-test-suites";
import type { TestSuiteSummary } from "@/lib/storage/types";
import {
  addTestCase,
  commitCaseEdit,
  deleteSelectedTestCases,
  deleteTestCase,
  duplicateSelectedTestCases,
  duplicateTestCase,
  moveTestCase,
  saveTestCase,
  type CaseEdit,
  type CaseEditReport,
} from "@/lib/suites/case-edits";
import { DEFAULT_SUITE_SORT, DEFAULT_TEST_CASE_SORT, SUITE_SORT_LABELS, type SuiteSort } from "@/lib/suites/constants";
import { IMPORT_ERROR_MESSAGE, parseSuiteImport } from "@/lib/suites/import-suite";
import { optimizingSuiteIds, reviewingSuiteIds } from "@/lib/suites/in-progress-marks";
import { computeSuiteInsights } from "@/lib/suites/insights";
import { applyOptimization, casesChangedSince, proposeOptimization, type OptimizationProposal } from "@/lib/suites/optimize";
import { renumberSuite } from "@/lib/suites/renumber-suite";
import { EMPTY_SELECTION, selectionClick, shownSelection, type Selection } from "@/lib/suites/selection";
import { duplicateSuiteAsNew, recycleSuite, renameSuite } from "@/lib/suites/suite-actions";
import { buildBlankSuite, filterAndSortSuites } from "@/lib/suites/suite-list";
import { DEFAULT_TEST_CASE_FILTERS } from "@/lib/suites/test-case-filters";
import { toast } from "@/lib/toast";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { LoadFailure } from "@/components/common/load-failure";
import { FilterSelect } from "./filter-select";
import { NoOpenSuite, OpenSuite, OpenSuiteLoading } from "./open-suite";
import { OptimizeDialog } from "./optimize-dialog";
import { ReviewDialog, type AccuracyReviewResult } from "./review-dialog";
import { NewSuiteDialog, RenameSuiteDialog } from "./suite-dialogs";
import { GeneratingRow, SuiteList } from "./suite-list";
import { TestCasePanel } from "./test-case-panel";
import type { SuiteCaseTableState } from "./suite-case-table";
import { useMarks } from "./use-marks";

export const OPTIMIZE_STALE_MESSAGE =
  "The test cases changed while the suite was being optimized, so nothing was applied. Run Optimize Suite again.";

const INITIAL_TABLE: SuiteCaseTableState = { filters: DEFAULT_TEST_CASE_FILTERS, sort: DEFAULT_TEST_CASE_SORT, selection: EMPTY_SELECTION };

function mapSelection(selection: Selection, idMap: Map<string, string>): Selection {
  const follow = (id: string) => idMap.get(id) ?? id;
  return { anchor: selection.anchor === null ? null : follow(selection.anchor), selected: new Set([...selection.selected].map(follow)) };
}

export function SuitesWorkspace() {
  const router = useRouter();
  const {
    summaries,
    deletedSummaries,
    loaded,
    status,
    error,
    retry,
    saveTestSuite,
    updateTestSuite,
    softDeleteTestSuite,
    restoreTestSuite,
    removeTestSuite,
  } = useTestSuiteSummaries();
  const { settings } = useSettings();
  const generation = useGenerateSession();
  const seconds = useElapsedSeconds(generation.isGenerating ? generation.startedAt : null);
  const optimizing = useMarks(optimizingSuiteIds);
  const reviewing = useMarks(reviewingSuiteIds);

  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<SuiteSort>(DEFAULT_SUITE_SORT);
  const [openSuiteId, setOpenSuiteId] = useState<string | null>(null);
  const [suiteSelection, setSuiteSelection] = useState<Selection>(EMPTY_SELECTION);
  const [openCaseId, setOpenCaseId] = useState<string | null>(null);
  const [table, setTable] = useState<SuiteCaseTableState>(INITIAL_TABLE);

  const [newOpen, setNewOpen] = useState(false);
  const [renaming, setRenaming] = useState<TestSuiteSummary | null>(null);
  const [recycling, setRecycling] = useState<TestSuiteSummary | null>(null);
  const [deletingSuiteIds, setDeletingSuiteIds] = useState<string[] | null>(null);
  const [binOpen, setBinOpen] = useState(false);
  const [deletingCaseIds, setDeletingCaseIds] = useState<string[] | null>(null);
  const [proposal, setProposal] = useState<OptimizationProposal | null>(null);
  const [reviewResult, setReviewResult] = useState<AccuracyReviewResult | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  // Results of work that ends after the user left show nowhere.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const shownSuites = useMemo(() => filterAndSortSuites(summaries, search, sort), [summaries, search, sort]);
  const shownSuiteIds = useMemo(() => shownSuites.map((suite) => suite.id), [shownSuites]);
  const selectedSuiteIds = shownSelection(suiteSelection, shownSuiteIds);
  // The list says which suite is open and live; the suite itself is read
  // whole, by id, only once opened.
  const openListed = openSuiteId === null ? undefined : summaries.find((suite) => suite.id === openSuiteId);
  const opened = useTestSuite(openListed ? openListed.id : null);
  // A suite just read is drawn in a render of its own, after the task that
  // read it: reading and drawing ten thousand cases in one task would stall
  // the page. Later versions of the same suite (edits) show at once.
  const arrived = useDeferredValue(opened.suite);
  const openSuite = openListed && opened.suite && arrived?.id === opened.suite.id ? opened.suite : null;
  // Read once a suite is shown, so that renumbering finds its runs at hand;
  // the list and the suite do not wait for them.
  const suiteShown = openSuite !== null;
  useEffect(() => {
    if (suiteShown) void executionRunsStore.ensureLoaded().catch(() => {});
  }, [suiteShown]);
  const openCase = openSuite?.testCases.find((testCase) => testCase.id === openCaseId) ?? null;
  // After an edit or a reorder the insights follow in a render of their own,
  // once the change shows: over ten thousand cases they take a frame or so.
  // A suite just opened is itself drawn in a deferred render, and they show with it.
  const insightsSuite = useDeferredValue(openSuite);
  const insights = useMemo(() => (insightsSuite ? computeSuiteInsights(insightsSuite) : []), [insightsSuite]);

  if (status === "failed") return <LoadFailure what="your test suites" error={error} onRetry={retry} />;
  if (!loaded) {
    return <div data-slot="suites-loading" className="h-96 animate-pulse rounded-lg bg-muted" />;
  }

  const openSuiteById = (id: string | null) => {
    setOpenSuiteId(id);
    setOpenCaseId(null);
  };

  // Suites.
  function createSuite(name: string, module: string) {
    const suite = buildBlankSuite(name, module, crypto.randomUUID(), new Date().toISOString());
    const saving = saveTestSuite(suite);
    openSuiteById(suite.id);
    // Logged once the suite is stored: a failed save is reported by the store.
    void saving.then((saved) => saved && logActivity(activityMessages.suiteCreated(suite.featureName)));
  }

  // Only a stored suite counts as imported; a failed save is reported by the store.
  async function importFile(file: File) {
    let suite: TestSuite;
    try {
      suite = parseSuiteImport(await file.text(), { id: crypto.randomUUID(), createdAt: new Date().toISOString() });
    } catch {
      toast.error(IMPORT_ERROR_MESSAGE);
      return;
    }
    if (!(await saveTestSuite(suite))) return;
    logActivity(activityMessages.suiteImported(suite.featureName));
    toast.success(`Imported "${suite.featureName}".`);
  }

  function recycle(suite: TestSuiteSummary) {
    recycleSuite(suite);
    if (openSuiteId === suite.id) openSuiteById(null);
    setRecycling(null);
  }

  function recycleSelected(ids: string[]) {
    // Told once the writes have landed, counting only those that did.
    void Promise.all(ids.map((id) => softDeleteTestSuite(id))).then((outcomes) => {
      const moved = outcomes.filter(Boolean).length;
      if (moved === 0) return;
      const message = activityMessages.suitesRecycled(moved);
      logActivity(message);
      toast.success(`${message}.`);
    });
    if (openSuiteId !== null && ids.includes(openSuiteId)) openSuiteById(null);
    setSuiteSelection((current) => ({ anchor: current.anchor, selected: new Set() }));
    setDeletingSuiteIds(null);
  }

  function onSuiteClick(event: MouseEvent, suite: TestSuiteSummary) {
    const outcome = selectionClick(suiteSelection, shownSuiteIds, suite.id, event);
    setSuiteSelection(outcome.selection);
    if (outcome.open) openSuiteById(suite.id);
  }

  // Test cases of the open suite. The side panel's edits are quiet: its
  // duplicate is only logged, its save and delete neither logged nor toasted.
  function commitCases(suite: TestSuite, edit: CaseEdit | null, report?: CaseEditReport) {
    return commitCaseEdit(edit, (testCases) => updateTestSuite(suite.id, (stored) => ({ ...stored, testCases })), report);
  }

  const clearCaseSelection = () =>
    setTable((current) => ({ ...current, selection: { anchor: current.selection.anchor, selected: new Set() } }));

  function duplicateSelectedCases(suite: TestSuite, ids: string[]) {
    commitCases(suite, duplicateSelectedTestCases(suite.testCases, ids));
    clearCaseSelection();
  }

  function deleteSelectedCases(suite: TestSuite, ids: string[]) {
    commitCases(suite, deleteSelectedTestCases(suite.testCases, ids));
    clearCaseSelection();
    setDeletingCaseIds(null);
  }

  function deleteCase(suite: TestSuite, testCase: TestCase) {
    commitCases(suite, deleteTestCase(suite.testCases, testCase), "none");
    setOpenCaseId(null);
  }

  function followIds(suiteId: string, idMap: Map<string, string>) {
    if (openSuiteId !== suiteId) return;
    setOpenCaseId((current) => (current === null ? null : (idMap.get(current) ?? current)));
    setTable((current) => ({ ...current, selection: mapSelection(current.selection, idMap) }));
  }

  function reorder(suite: TestSuite, draggedIndex: number, targetIndex: number) {
    let moved: Map<string, string> | undefined;
    void renumberSuite(suite.id, (current) => {
      const result = moveTestCase(current.testCases, draggedIndex, targetIndex);
      if (!result) return null;
      moved = result.idMap;
      const analysis = current.analysis
        ? { ...current.analysis, traceability: rewriteTraceability(current.analysis.traceability, result.idMap) }
        : current.analysis;
      return { suite: { ...current, testCases: result.testCases, analysis }, idMap: result.idMap };
    }).then((applied) => {
      if (applied && moved) followIds(suite.id, moved);
    });
  }

  // Model-backed actions.
  async function optimize(suite: TestSuite) {
    optimizingSuiteIds.start(suite.id);
    try {
      const found = await proposeOptimization(suite, settings, generateAdditionalCategoryCoverage);
      if (!found) {
        toast("Nothing to optimize. This suite already looks good.");
        return;
      }
      if (mounted.current) setProposal(found);
    } catch (error) {
      toast.error(errorMessage(error, "Failed to optimize suite."));
    } finally {
      optimizingSuiteIds.end(suite.id);
    }
  }

  function declineOptimization() {
    setProposal(null);
    toast("Optimization discarded. No changes were made.");
  }

  function approveOptimization(accepted: OptimizationProposal) {
    setProposal(null);
    const suiteId = accepted.suite.id;
    const current = heldTestSuite(suiteId);
    if (!current || current.deletedAt || casesChangedSince(accepted, current)) {
      toast.error(OPTIMIZE_STALE_MESSAGE);
      return;
    }
    void renumberSuite(suiteId, (latest) =>
      casesChangedSince(accepted, latest) ? null : { suite: applyOptimization(latest, accepted), idMap: accepted.idMap },
    ).then((applied) => {
      if (!applied) {
        toast.error(OPTIMIZE_STALE_MESSAGE);
        return;
      }
      const [removed, added] = [accepted.duplicatesToRemove.length, accepted.addedTestCases.length];
      logActivity(activityMessages.suiteOptimized(current.featureName, removed, added), suiteId);
      toast.success(`Optimized: ${optimizationChanges(removed, added)}.`);
      followIds(suiteId, accepted.idMap);
    });
  }

  async function review(suite: TestSuite) {
    reviewingSuiteIds.start(suite.id);
    try {
      const issues = await reviewTestCaseAccuracy(suite, settings);
      if (issues.length === 0) toast.success("No accuracy issues found. Every test case still matches the requirement.");
      else if (mounted.current) setReviewResult({ suite, issues });
    } catch (error) {
      toast.error(errorMessage(error, "Failed to review test case accuracy."));
    } finally {
      reviewingSuiteIds.end(suite.id);
    }
  }

  const noSuites = summaries.length === 0 && !generation.isGenerating;
  const recycleBinButton = (
    <Button variant="ghost" className="self-start" onClick={() => setBinOpen(true)}>
      <Trash2Icon /> Recycle Bin
      {deletedSummaries.length > 0 && <span className="rounded-full bg-muted px-1.5 text-xs">{deletedSummaries.length}</span>}
    </Button>
  );
  const deletingSuiteCount = deletingSuiteIds?.length ?? 0;
  const deletingCaseCount = deletingCaseIds?.length ?? 0;

  return (
    <div data-slot="suites-workspace" className="flex flex-col gap-6">
      <header className="flex flex-wrap items-end gap-3">
        {/* Keeps the title readable: the controls wrap below it when the row is narrow. */}
        <div className="min-w-0 flex-[1_1_16rem]">
          <h1 className="text-2xl font-semibold tracking-tight">Test Suites</h1>
          <p className="text-sm text-muted-foreground">Browse, review, and act on your generated test suites.</p>
        </div>
        <SearchInput value={search} onChange={setSearch} placeholder="Search suites..." aria-label="Search suites" containerClassName="w-56" />
        <FilterSelect
          label="Sort suites"
          display={SUITE_SORT_LABELS[sort]}
          value={sort}
          onChange={(value) => setSort(value as SuiteSort)}
          options={Object.entries(SUITE_SORT_LABELS).map(([value, label]) => ({ value, label }))}
        />
        <Button variant="outline" onClick={() => setNewOpen(true)}>
          <PlusIcon /> New Suite
        </Button>
        <Button variant="outline" onClick={() => fileInput.current?.click()}>
          <UploadIcon /> Import
        </Button>
        <input
          ref={fileInput}
          type="file"
          accept="application/json"
          aria-label="Import test suite file"
          className="hidden"
          onChange={(event) => {
            const input = event.currentTarget;
            const file = input.files?.[0];
            // Reset at once, so choosing the same file again fires a change.
            input.value = "";
            if (file) void importFile(file);
          }}
        />
        <Button onClick={() => router.push("/generate")}>
          <SparklesIcon /> Generate
        </Button>
      </header>

      {noSuites ? (
        <div className="flex flex-col items-center gap-3 rounded-lg border border-dashed border-border py-16 text-center">
          <FileTextIcon aria-hidden className="size-8 text-muted-foreground" />
          <p className="text-base font-medium">No test suites yet</p>
          <p className="text-sm text-muted-foreground">Generate one with AI, or start from a blank suite.</p>
          <div className="flex gap-2">
            <Button onClick={() => router.push("/generate")}>
              <SparklesIcon /> Generate with AI
            </Button>
            <Button variant="outline" onClick={() => setNewOpen(true)}>
              Create Manually
            </Button>
          </div>
          {/* Otherwise suites in the bin could not be restored once the last live one is gone. */}
          {deletedSummaries.length > 0 && recycleBinButton}
        </div>
      ) : (
        <div className="grid gap-6 lg:grid-cols-[minmax(260px,340px)_1fr]">
          <aside className="flex flex-col gap-3">
            <SuiteList
              suites={shownSuites}
              selection={suiteSelection}
              selectedCount={selectedSuiteIds.length}
              openSuiteId={openListed?.id ?? null}
              optimizing={optimizing}
              reviewing={reviewing}
              onRowClick={onSuiteClick}
              onOpen={(suite) => openSuiteById(suite.id)}
              onClearSelection={() => setSuiteSelection((current) => ({ anchor: current.anchor, selected: new Set() }))}
              onDeleteSelected={() => setDeletingSuiteIds(selectedSuiteIds)}
              generatingRow={
                generation.isGenerating ? (
                  <GeneratingRow featureName={generation.form.featureName} module={generation.form.module} seconds={seconds} />
                ) : null
              }
              actions={{
                onOpenFullPage: (suite) => router.push(`/results?id=${encodeURIComponent(suite.id)}`),
                onRename: setRenaming,
                onDuplicate: (suite) => void duplicateSuiteAsNew(suite),
                onRecycle: setRecycling,
              }}
            />
            {recycleBinButton}
          </aside>
          <main className="min-w-0">
            {openSuite ? (
              <OpenSuite
                suite={openSuite}
                insights={insights}
                reviewing={reviewing.has(openSuite.id)}
                optimizing={optimizing.has(openSuite.id)}
                onReview={() => void review(openSuite)}
                onOptimize={() => void optimize(openSuite)}
                table={{
                  state: table,
                  onStateChange: setTable,
                  openCaseId,
                  onRowClick: (event, shownIds, testCase) => {
                    const outcome = selectionClick(table.selection, shownIds, testCase.id, event);
                    setTable((current) => ({ ...current, selection: outcome.selection }));
                    if (outcome.open) setOpenCaseId(testCase.id);
                  },
                  onAdd: (testCase) => commitCases(openSuite, addTestCase(openSuite.testCases, testCase)),
                  onDuplicateOne: (testCase) => commitCases(openSuite, duplicateTestCase(openSuite.testCases, testCase, "end")),
                  onDuplicateSelected: (ids) => duplicateSelectedCases(openSuite, ids),
                  onDeleteSelected: setDeletingCaseIds,
                  onReorder: (from, to) => reorder(openSuite, from, to),
                }}
              />
            ) : openListed && opened.status === "failed" ? (
              <LoadFailure what="this test suite" error={opened.error} onRetry={opened.retry} />
            ) : openListed && (!opened.loaded || opened.suite) ? (
              <OpenSuiteLoading />
            ) : (
              <NoOpenSuite />
            )}
          </main>
        </div>
      )}

      {openSuite && (
        <TestCasePanel
          suite={openSuite}
          testCase={openCase}
          onClose={() => setOpenCaseId(null)}
          onSave={(edited) => openCase && commitCases(openSuite, saveTestCase(openSuite.testCases, openCase, edited), "none")}
          onDuplicate={(testCase) => commitCases(openSuite, duplicateTestCase(openSuite.testCases, testCase, "end"), "activity")}
          onDelete={(testCase) => deleteCase(openSuite, testCase)}
        />
      )}

      <NewSuiteDialog open={newOpen} onOpenChange={setNewOpen} onCreate={createSuite} />
      <RenameSuiteDialog suite={renaming} onClose={() => setRenaming(null)} onRename={renameSuite} />
      <ConfirmDialog
        open={recycling !== null}
        onOpenChange={(open) => !open && setRecycling(null)}
        title="Move this test suite to the Recycle Bin?"
        description={
          recycling
            ? `"${recycling.featureName}" and its ${plural(recycling.testCases.length, "generated test case")} will move to the Recycle Bin, where they're kept for 30 days before permanent removal.`
            : ""
        }
        confirmLabel="Move to Recycle Bin"
        onConfirm={() => recycling && recycle(recycling)}
      />
      <ConfirmDialog
        open={deletingSuiteIds !== null}
        onOpenChange={(open) => !open && setDeletingSuiteIds(null)}
        title={`Delete ${plural(deletingSuiteCount, "test suite")}?`}
        description="These suites will move to the Recycle Bin and be permanently removed after 30 days, same as deleting one at a time."
        confirmLabel="Delete"
        onConfirm={() => deletingSuiteIds && recycleSelected(deletingSuiteIds)}
      />
      <ConfirmDialog
        open={deletingCaseIds !== null}
        onOpenChange={(open) => !open && setDeletingCaseIds(null)}
        title={`Delete ${plural(deletingCaseCount, "test case")}?`}
        description="This cannot be undone."
        confirmLabel="Delete"
        onConfirm={() => openSuite && deletingCaseIds && deleteSelectedCases(openSuite, deletingCaseIds)}
      />
      <RecycleBinDialog
        open={binOpen}
        onOpenChange={setBinOpen}
        entries={deletedSummaries.map((suite) => ({ id: suite.id, title: suite.featureName }))}
        description="Deleted suites are kept for 30 days, then permanently removed."
        listLabel="Deleted suites"
        onRestore={(entry) => {
          restoreTestSuite(entry.id);
          logActivity(activityMessages.suiteRestored(entry.title));
        }}
        onDeleteForever={async (entry) => {
          const removed = removeTestSuite(entry.id);
          logActivity(activityMessages.suiteDeletedForever(entry.title));
          await removed;
        }}
      />
      <OptimizeDialog proposal={proposal} onDecline={declineOptimization} onApprove={approveOptimization} />
      <ReviewDialog
        result={reviewResult}
        onClose={() => setReviewResult(null)}
        onOpenCase={(suiteId, testCaseId) => {
          setReviewResult(null);
          setOpenSuiteId(suiteId);
          setOpenCaseId(testCaseId);
        }}
      />
    </div>
  );
}
