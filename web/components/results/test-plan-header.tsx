"use client";

import { FileTextIcon, PencilIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { formatDateTime, formatDuration, joinMeta, plural } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import { PROVIDER_SHORT_LABELS } from "@/lib/settings/settings";
import { ExportMenu } from "./export-menu";

export function testPlanMetaLine(suite: TestSuite): string {
  return joinMeta([
    suite.module,
    `Generated ${formatDateTime(suite.createdAt)}`,
    `via ${PROVIDER_SHORT_LABELS[suite.provider] ?? suite.provider}`,
    suite.generationDurationMs === undefined ? null : `took ${formatDuration(suite.generationDurationMs)}`,
    plural(suite.testCases.length, "test case"),
  ]);
}

export function TestPlanHeader({
  suite,
  onEditModule,
  onExportTestPlan,
}: {
  suite: TestSuite;
  onEditModule: () => void;
  // Absent while no Test Plan PDF can be built.
  onExportTestPlan?: () => void;
}) {
  return (
    <header className="flex flex-wrap items-start justify-between gap-4">
      <div className="min-w-0">
        <h1 className="text-2xl font-semibold tracking-tight break-words">{suite.featureName}</h1>
        <div className="mt-1 flex items-center gap-1 text-sm text-muted-foreground">
          <span>{testPlanMetaLine(suite)}</span>
          <Button variant="ghost" size="icon-sm" aria-label="Edit module" onClick={onEditModule} className="size-7">
            <PencilIcon className="size-3.5" />
          </Button>
        </div>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <Button variant="outline" onClick={onExportTestPlan} disabled={!onExportTestPlan}>
          <FileTextIcon />
          Export Test Plan
        </Button>
        <ExportMenu suite={suite} />
      </div>
    </header>
  );
}
