"use client";

import { useCallback } from "react";
import { activityMessages } from "@/lib/activity/messages";
import type { TestSuite } from "@/lib/generation/types";
import { slugify } from "@/lib/host/download";
import { logActivity } from "@/lib/stores/activity-store";
import { PdfPreviewDialog } from "./pdf-preview-dialog";

export const testPlanFileName = (featureName: string) => `${slugify(featureName)}-test-plan.pdf`;

// The test plan of the shown suite; every change of the suite record builds it anew.
export function TestPlanPreviewDialog({
  suite,
  open,
  onOpenChange,
  buildTestPlanPdf,
}: {
  suite: TestSuite;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  buildTestPlanPdf: (suite: TestSuite) => Promise<Blob>;
}) {
  const buildPdf = useCallback(() => buildTestPlanPdf(suite), [buildTestPlanPdf, suite]);
  return (
    <PdfPreviewDialog
      open={open}
      onOpenChange={onOpenChange}
      title={`Test Plan Preview — ${suite.featureName}`}
      frameTitle="Test Plan PDF preview"
      fileName={testPlanFileName(suite.featureName)}
      buildPdf={buildPdf}
      onSaved={() => logActivity(activityMessages.testPlanExported(suite.featureName), suite.id)}
    />
  );
}
