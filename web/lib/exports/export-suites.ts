import { fileFailureReason } from "@/lib/host/file-failure";
import { activityMessages } from "@/lib/activity/messages";
import type { TestSuite } from "@/lib/generation/types";
import { downloadBlob, slugify } from "@/lib/host/download";
import { logActivity } from "@/lib/stores/activity-store";
import { toast } from "@/lib/toast";
import { azureDevOpsCsv, genericCsv, testRailCsv, xrayCsv } from "./csv";
import { EXPORT_CONTENT_TYPES, EXPORT_FORMAT_LABELS, exportFileName, type ExportFormat } from "./formats";
import { suiteMarkdown } from "./markdown";
import { buildWorkbook } from "./workbook";

export const PAUSE_BETWEEN_FILES_MS = 150;

const TEXT_BUILDERS: Readonly<Record<Exclude<ExportFormat, "excel">, (suite: TestSuite) => string>> = {
  azureDevOpsCsv,
  xrayCsv,
  testRailCsv,
  markdown: suiteMarkdown,
  csv: genericCsv,
  json: (suite) => JSON.stringify(suite, null, 2),
};

export async function buildExportFile(suite: TestSuite, format: ExportFormat, now = new Date()): Promise<{ blob: Blob; fileName: string }> {
  const fileName = exportFileName(format, slugify(suite.featureName), now);
  const blob =
    format === "excel" ? await buildWorkbook(suite) : new Blob([TEXT_BUILDERS[format](suite)], { type: EXPORT_CONTENT_TYPES[format] });
  return { blob, fileName };
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// One file per suite, strictly one after another, so at most one save dialog
// is open. A cancelled dialog skips only that suite's activity entry; a
// failure stops the run, is shown once here and rejects the promise.
export async function exportTestSuites(suites: readonly TestSuite[], format: ExportFormat): Promise<void> {
  const label = EXPORT_FORMAT_LABELS[format];
  for (const [index, suite] of suites.entries()) {
    if (index > 0) await pause(PAUSE_BETWEEN_FILES_MS);
    let saved: boolean;
    try {
      const { blob, fileName } = await buildExportFile(suite, format);
      saved = await downloadBlob(blob, fileName);
    } catch (error) {
      const text = fileFailureReason(error);
      const reason = text !== "" ? `: ${text}` : ".";
      toast.error(`Couldn't export "${suite.featureName}" as ${label}${reason}`);
      throw error;
    }
    if (saved) logActivity(activityMessages.suiteExported(suite.featureName, label), suite.id);
  }
}
