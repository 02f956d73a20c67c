// The export menu lists the formats in this order.
export const EXPORT_FORMATS = ["excel", "azureDevOpsCsv", "xrayCsv", "testRailCsv", "markdown", "csv", "json"] as const;
export type ExportFormat = (typeof EXPORT_FORMATS)[number];

export const EXPORT_FORMAT_LABELS: Readonly<Record<ExportFormat, string>> = {
  excel: "Excel (.xlsx)",
  azureDevOpsCsv: "Azure DevOps CSV",
  xrayCsv: "Jira / Xray CSV",
  testRailCsv: "TestRail CSV",
  markdown: "Markdown",
  csv: "Generic CSV",
  json: "JSON",
};

export const EXPORT_FORMAT_DESCRIPTIONS: Readonly<Record<ExportFormat, string>> = {
  excel: "Test cases with AC traceability, a Result dropdown, color-coded priority/severity/result, and a summary sheet",
  azureDevOpsCsv: "Import into Azure Test Plans",
  xrayCsv: "Import via Xray CSV importer",
  testRailCsv: "Import via TestRail CSV importer",
  markdown: "Documentation, wikis, PR descriptions",
  csv: "Custom import mappings, spreadsheet analysis",
  json: "Full raw data, for backup or programmatic reuse",
};

const CSV_TYPE = "text/csv;charset=utf-8";

export const EXPORT_CONTENT_TYPES: Readonly<Record<ExportFormat, string>> = {
  excel: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  azureDevOpsCsv: CSV_TYPE,
  xrayCsv: CSV_TYPE,
  testRailCsv: CSV_TYPE,
  markdown: "text/markdown;charset=utf-8",
  csv: CSV_TYPE,
  json: "application/json",
};

// The workbook carries the export day in UTC, whatever the local date is.
export function exportFileName(format: ExportFormat, slug: string, now: Date): string {
  switch (format) {
    case "excel":
      return `${slug}-test-cases-${now.toISOString().slice(0, 10)}.xlsx`;
    case "azureDevOpsCsv":
      return `${slug}-azure-devops.csv`;
    case "xrayCsv":
      return `${slug}-xray.csv`;
    case "testRailCsv":
      return `${slug}-testrail.csv`;
    case "markdown":
      return `${slug}-test-cases.md`;
    case "csv":
      return `${slug}-test-cases.csv`;
    case "json":
      return `${slug}-test-cases.json`;
  }
}
