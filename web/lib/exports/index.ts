export { EXPORT_FORMATS, EXPORT_FORMAT_DESCRIPTIONS, EXPORT_FORMAT_LABELS, type ExportFormat } from "./formats";
export { toCsv, type CsvField } from "./csv";
export { exportTestSuites } from "./export-suites";
