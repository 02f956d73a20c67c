"use client";

import { ExternalLinkIcon, FileTextIcon, PlayIcon } from "lucide-react";
import Link from "next/link";
import { buttonVariants } from "@/components/ui/button";
import { joinMeta, plural } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import type { SuiteInsight } from "@/lib/suites/insights";
import { InsightsPanel } from "./insights-panel";
import { SuiteCaseTable, type SuiteCaseTableControls } from "./suite-case-table";

export function NoOpenSuite() {
  return (
    <div className="flex h-full min-h-64 flex-col items-center justify-center gap-3 text-sm text-muted-foreground">
      <FileTextIcon aria-hidden className="size-8" />
      Select a suite to view its test cases.
    </div>
  );
}

// While the open suite is read by id.
export function OpenSuiteLoading() {
  return <div data-slot="open-suite-loading" aria-busy="true" aria-label="Loading test suite" className="h-64 animate-pulse rounded-lg bg-muted" />;
}

export function OpenSuite({
  suite,
  insights,
  reviewing,
  optimizing,
  onReview,
  onOptimize,
  table,
}: {
  suite: TestSuite;
  insights: SuiteInsight[];
  reviewing: boolean;
  optimizing: boolean;
  onReview: () => void;
  onOptimize: () => void;
  table: SuiteCaseTableControls;
}) {
  const showOptimize = insights.some((insight) => insight.id === "duplicates" || insight.id === "coverage-gap");
  return (
    <div data-slot="open-suite" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-lg font-semibold">{suite.featureName}</h2>
          <p className="text-sm text-muted-foreground">{joinMeta([suite.module ?? "", plural(suite.testCases.length, "test case")])}</p>
        </div>
        <Link href={`/executor?suite=${encodeURIComponent(suite.id)}`} className={buttonVariants({ variant: "outline", size: "sm" })}>
          <PlayIcon /> Execute
        </Link>
        <Link href={`/results?id=${encodeURIComponent(suite.id)}`} className={buttonVariants({ variant: "outline", size: "sm" })}>
          <ExternalLinkIcon /> Open full page
        </Link>
      </div>
      {insights.length > 0 && (
        <InsightsPanel
          insights={insights}
          showReview={suite.testCases.length > 0}
          showOptimize={showOptimize}
          reviewing={reviewing}
          optimizing={optimizing}
          onReview={onReview}
          onOptimize={onOptimize}
        />
      )}
      <SuiteCaseTable suite={suite} {...table} />
    </div>
  );
}
