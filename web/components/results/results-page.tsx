"use client";

import { useSearchParams } from "next/navigation";
import { useCallback, useState } from "react";
import { Badge } from "@/components/ui/badge";
import { LoadFailure } from "@/components/common/load-failure";
import { PageColumn } from "@/components/shell/page-header";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { useSettings } from "@/lib/settings/use-settings";
import { updateTestSuite } from "@/lib/stores/test-suites-store";
import { useTestSuite } from "@/lib/stores/use-test-suites";
import { addMissingCoverage } from "./add-missing-coverage";
import { EditModuleDialog } from "./edit-module-dialog";
import { afterTwoFrames, useFlash } from "./flash";
import { GenerationOverview } from "./generation-overview";
import { OverviewTab } from "./overview-tab";
import { ScenariosCard } from "./scenarios-card";
import { SuiteNotFound } from "./suite-not-found";
import { TestCaseSection } from "./test-case-section";
import type { FocusRequest } from "./test-plan-case-table";
import { missingCategories, SECTION_TABS, type SectionId, type TabValue } from "./test-plan-figures";
import { TestPlanHeader } from "./test-plan-header";
import { TestPlanPreviewDialog } from "./test-plan-preview-dialog";
import { TraceabilityCard } from "./traceability-card";

type TestPlanBuilder = (suite: TestSuite) => Promise<Blob>;

// Reads the query string, so the route renders it inside a suspense boundary.
// Without a Test Plan builder, "Export Test Plan" stays disabled.
export function ResultsPage({ buildTestPlanPdf }: { buildTestPlanPdf?: TestPlanBuilder }) {
  const id = useSearchParams().get("id");
  // Only this suite is read, never the whole list.
  const { suite, loaded, status, error, retry } = useTestSuite(id);
  if (status === "failed") return <LoadFailure what="this test suite" error={error} onRetry={retry} />;
  if (!loaded) return <div aria-busy="true" className="h-40 animate-pulse rounded-lg bg-muted/40" />;
  // A suite in the recycle bin is not shown, as one that is gone.
  if (!suite || suite.deletedAt) return <SuiteNotFound />;
  // Tab, filters and dialogs start afresh for each suite.
  return <TestPlanView key={suite.id} suite={suite} buildTestPlanPdf={buildTestPlanPdf} />;
}

function TestPlanView({ suite, buildTestPlanPdf }: { suite: TestSuite; buildTestPlanPdf?: TestPlanBuilder }) {
  const { settings } = useSettings();
  const [tab, setTab] = useState<TabValue>("overview");
  const { flashedId, flash } = useFlash();
  const [focusRequest, setFocusRequest] = useState<FocusRequest | null>(null);
  const [editingModule, setEditingModule] = useState(false);
  const [addingCoverage, setAddingCoverage] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);

  const openSection = useCallback(
    (id: SectionId) => {
      setTab(SECTION_TABS[id]);
      afterTwoFrames(() => {
        document.getElementById(id)?.scrollIntoView({ behavior: "smooth", block: "start" });
        flash(id);
      });
    },
    [flash],
  );

  const openTestCase = (id: string) => {
    setTab("test-cases");
    setFocusRequest((current) => ({ id, nonce: (current?.nonce ?? 0) + 1 }));
  };

  const setTestCases = (testCases: TestCase[]) => updateTestSuite(suite.id, (stored) => ({ ...stored, testCases }));

  async function addCoverage(missing: ReturnType<typeof missingCategories>) {
    setAddingCoverage(true);
    try {
      await addMissingCoverage(suite, missing, settings);
    } finally {
      setAddingCoverage(false);
    }
  }

  const { analysis } = suite;
  const missing = missingCategories(suite);
  const section = (
    <TestCaseSection
      testCases={suite.testCases}
      featureName={suite.featureName}
      module={suite.module}
      onTestCasesChange={setTestCases}
      focusRequest={focusRequest}
      flashed={flashedId === "section-test-cases"}
    />
  );

  return (
    <PageColumn className="grid gap-6">
      <TestPlanHeader
        suite={suite}
        onEditModule={() => setEditingModule(true)}
        onExportTestPlan={buildTestPlanPdf && (() => setPreviewOpen(true))}
      />
      {analysis ? (
        // Panels stay mounted so that filters, sort and open rows survive a change of tab.
        <Tabs value={tab} onValueChange={(value) => setTab(value as TabValue)}>
          <TabsList>
            <TabsTrigger value="overview">Overview</TabsTrigger>
            <TabsTrigger value="scenarios">
              Scenarios <CountBadge count={analysis.scenarios.length} />
            </TabsTrigger>
            <TabsTrigger value="test-cases">
              Test Cases <CountBadge count={suite.testCases.length} />
            </TabsTrigger>
            <TabsTrigger value="coverage">Coverage</TabsTrigger>
          </TabsList>
          <TabsContent value="overview" keepMounted className="pt-2">
            <OverviewTab
              suite={suite}
              analysis={analysis}
              missing={missing}
              addingCoverage={addingCoverage}
              onAddCoverage={() => void addCoverage(missing)}
              flashedId={flashedId}
              onOpenSection={openSection}
            />
          </TabsContent>
          <TabsContent value="scenarios" keepMounted className="pt-2">
            <ScenariosCard scenarios={analysis.scenarios} flashed={flashedId === "section-scenarios"} />
          </TabsContent>
          <TabsContent value="test-cases" keepMounted className="pt-2">
            {section}
          </TabsContent>
          <TabsContent value="coverage" keepMounted className="pt-2">
            <TraceabilityCard traceability={analysis.traceability} flashed={flashedId === "section-coverage"} onOpenTestCase={openTestCase} />
          </TabsContent>
        </Tabs>
      ) : (
        <>
          <GenerationOverview suite={suite} flashed={flashedId === "section-generation-overview"} />
          {section}
        </>
      )}
      <EditModuleDialog
        open={editingModule}
        onOpenChange={setEditingModule}
        module={suite.module}
        onSave={(module) => {
          updateTestSuite(suite.id, (stored) => ({ ...stored, module }));
          setEditingModule(false);
        }}
      />
      {buildTestPlanPdf && (
        <TestPlanPreviewDialog suite={suite} open={previewOpen} onOpenChange={setPreviewOpen} buildTestPlanPdf={buildTestPlanPdf} />
      )}
    </PageColumn>
  );
}

function CountBadge({ count }: { count: number }) {
  return (
    <Badge tone="none" shape="pill" className="border-transparent bg-muted-foreground/15 px-1.5 py-0 font-normal tabular-nums">
      {count}
    </Badge>
  );
}
