import type { Alignment, Borders, Cell, DataValidation, Fill, Font, Row, Workbook, Worksheet } from "exceljs";
import { APP_NAME } from "@/lib/app-info";
import { formatDateTime } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import { PROVIDER_SHORT_LABELS } from "@/lib/settings/settings";
import { numberedSteps } from "./csv";
import { EXPORT_CONTENT_TYPES } from "./formats";

type ExcelModule = typeof import("exceljs");

// ExcelJS is large; it is fetched the first time a workbook is made.
let excel: Promise<ExcelModule> | undefined;
function loadExcel(): Promise<ExcelModule> {
  excel ??= import("exceljs").then((loaded) => ("Workbook" in loaded ? loaded : (loaded as { default: ExcelModule }).default));
  return excel;
}

interface Colours {
  fill: string;
  font: string;
}

export const RESULT_LABELS = ["No Run", "Pass", "Fail", "Blocked", "N/A"] as const;

export const COLOUR_MAPS: Readonly<Record<"priority" | "severity" | "result", ReadonlyArray<readonly [string, Colours]>>> = {
  priority: [
    ["High", { fill: "FFFEE2E2", font: "FF991B1B" }],
    ["Medium", { fill: "FFFEF3C7", font: "FF92400E" }],
    ["Low", { fill: "FFDCFCE7", font: "FF166534" }],
  ],
  severity: [
    ["Critical", { fill: "FFFECACA", font: "FF7F1D1D" }],
    ["Major", { fill: "FFFED7AA", font: "FF9A3412" }],
    ["Minor", { fill: "FFFEF9C3", font: "FF854D0E" }],
    ["Trivial", { fill: "FFF3F4F6", font: "FF4B5563" }],
  ],
  result: [
    ["Pass", { fill: "FFDCFCE7", font: "FF166534" }],
    ["Fail", { fill: "FFFEE2E2", font: "FF991B1B" }],
    ["Blocked", { fill: "FFFEF3C7", font: "FF92400E" }],
    ["No Run", { fill: "FFF3F4F6", font: "FF4B5563" }],
    ["N/A", { fill: "FFE0E7FF", font: "FF3730A3" }],
  ],
};

const colourOf = (map: keyof typeof COLOUR_MAPS, value: string) => COLOUR_MAPS[map].find(([key]) => key === value)?.[1];

const CALIBRI = "Calibri";
const HEADING_ROW = 4;
const FIRST_CASE_ROW = 5;

const solid = (foreground: string, background?: string): Fill => ({
  type: "pattern",
  pattern: "solid",
  fgColor: { argb: foreground },
  ...(background ? { bgColor: { argb: background } } : {}),
});

const thin = { style: "thin", color: { argb: "FFD1D5DB" } } as const;
const ALL_BORDERS: Partial<Borders> = { top: thin, left: thin, bottom: thin, right: thin };

const TITLE_FONT: Partial<Font> = { name: CALIBRI, bold: true, size: 15, color: { argb: "FFFFFFFF" } };
const SUBTITLE_FONT: Partial<Font> = { name: CALIBRI, italic: true, size: 9, color: { argb: "FF6B7280" } };
const BLOCK_FONT: Partial<Font> = { name: CALIBRI, bold: true, size: 12 };
const BAND_ALIGNMENT: Partial<Alignment> = { horizontal: "left", indent: 1, vertical: "middle" };
const CENTRED: Partial<Alignment> = { horizontal: "center", vertical: "middle", wrapText: true };
const TOP_WRAPPED: Partial<Alignment> = { vertical: "top", wrapText: true };

const CASE_COLUMNS = [
  { header: "ID", key: "id", width: 8 },
  { header: "AC Ref", key: "acRef", width: 14 },
  { header: "Scenario", key: "scenario", width: 32 },
  { header: "Priority", key: "priority", width: 10 },
  { header: "Severity", key: "severity", width: 10 },
  { header: "Preconditions", key: "preconditions", width: 28 },
  { header: "Test Steps", key: "steps", width: 40 },
  { header: "Expected Outcome", key: "expectedOutcome", width: 40 },
  { header: "Actual Outcome", key: "actualOutcome", width: 18 },
  { header: "Result", key: "result", width: 10 },
  { header: "Tested By / Date", key: "testedBy", width: 16 },
] as const;
const CENTRED_KEYS = new Set<string>(["priority", "severity", "result"]);

function titleBand(sheet: Worksheet, text: string, lastColumn: string): void {
  sheet.mergeCells(`A1:${lastColumn}1`);
  const cell = sheet.getCell("A1");
  cell.value = text;
  cell.font = TITLE_FONT;
  cell.fill = solid("FF1F3864", "FF333333");
  cell.alignment = BAND_ALIGNMENT;
  sheet.getRow(1).height = 24;
}

function subtitle(sheet: Worksheet, text: string, lastColumn: string): void {
  sheet.mergeCells(`A2:${lastColumn}2`);
  const cell = sheet.getCell("A2");
  cell.value = text;
  cell.font = SUBTITLE_FONT;
  cell.alignment = BAND_ALIGNMENT;
}

function colourCell(cell: Cell, colours: Colours | undefined): void {
  if (!colours) return;
  cell.fill = solid(colours.fill);
  cell.font = { name: CALIBRI, bold: true, color: { argb: colours.font } };
}

function acReferences(suite: TestSuite): (id: string, category: string) => string {
  const traceability = suite.analysis?.traceability ?? [];
  return (id, category) => {
    const criteria = traceability.filter((entry) => entry.testCaseIds.includes(id)).map((entry) => entry.acceptanceCriterion);
    return criteria.length > 0 ? criteria.join(", ") : category;
  };
}

// ExcelJS merges per-cell validations in text order of their addresses, so
// from six rows on ("J10" sorts before "J5") it writes overlapping ranges
// that Excel reports as damage. One validation over the whole range is
// written as it is.
function addResultValidation(sheet: Worksheet, last: number): void {
  const first = `J${FIRST_CASE_ROW}`;
  const range = last === FIRST_CASE_ROW ? first : `${first}:J${last}`;
  const validations = (sheet as unknown as { dataValidations: { add(address: string, validation: DataValidation): void } }).dataValidations;
  validations.add(range, { type: "list", allowBlank: false, formulae: [`"${RESULT_LABELS.join(",")}"`] });
}

function addCaseSheet(workbook: Workbook, suite: TestSuite): void {
  const sheet = workbook.addWorksheet("Test Cases", { views: [{ state: "frozen", xSplit: 0, ySplit: HEADING_ROW }] });
  // Keys and widths only: a column header would land in row 1.
  sheet.columns = CASE_COLUMNS.map(({ key, width }) => ({ key, width }));

  titleBand(sheet, suite.featureName, "K");
  const provider = PROVIDER_SHORT_LABELS[suite.provider] ?? suite.provider;
  subtitle(sheet, `${suite.module} · Generated ${formatDateTime(suite.createdAt)} · via ${provider}`, "K");

  const heading = sheet.getRow(HEADING_ROW);
  heading.values = CASE_COLUMNS.map(({ header }) => header);
  heading.height = 24;
  heading.eachCell((cell) => {
    cell.font = { name: CALIBRI, bold: true, size: 10, color: { argb: "FFFFFFFF" } };
    cell.fill = solid("FF2E5496", "FF1F3864");
    cell.alignment = CENTRED;
    cell.border = ALL_BORDERS;
  });

  const acRef = acReferences(suite);
  suite.testCases.forEach((testCase, index) => {
    const row: Row = sheet.getRow(FIRST_CASE_ROW + index);
    // Every value is a plain string, so no user text ever becomes a formula.
    row.values = {
      id: testCase.id,
      acRef: acRef(testCase.id, testCase.category),
      scenario: testCase.title,
      priority: testCase.priority,
      severity: testCase.severity,
      preconditions: testCase.preconditions,
      steps: numberedSteps(testCase.steps),
      expectedOutcome: testCase.expectedResults,
      actualOutcome: "",
      result: "No Run",
      testedBy: "",
    };
    CASE_COLUMNS.forEach(({ key }, column) => {
      const cell = row.getCell(column + 1);
      cell.border = ALL_BORDERS;
      cell.alignment = CENTRED_KEYS.has(key) ? CENTRED : TOP_WRAPPED;
    });
  });

  const last = HEADING_ROW + suite.testCases.length;
  if (suite.testCases.length === 0) return;
  addResultValidation(sheet, last);
  for (const [column, map] of [["D", "priority"], ["E", "severity"], ["J", "result"]] as const) {
    sheet.addConditionalFormatting({
      ref: `${column}${FIRST_CASE_ROW}:${column}${last}`,
      rules: COLOUR_MAPS[map].map(([value, colours], index) => ({
        type: "cellIs",
        operator: "equal",
        priority: index + 1,
        formulae: [`"${value}"`],
        style: { fill: solid(colours.fill, colours.fill), font: { color: { argb: colours.font } } },
      })),
    });
  }
}

function countInOrder(values: readonly string[]): [string, number][] {
  const counts = new Map<string, number>();
  for (const value of values) counts.set(value, (counts.get(value) ?? 0) + 1);
  return [...counts];
}

function addSummarySheet(workbook: Workbook, suite: TestSuite): void {
  const sheet = workbook.addWorksheet("Summary");
  sheet.columns = [20, 14, 6, 40, 4, 24].map((width) => ({ width }));
  const count = suite.testCases.length;
  const last = HEADING_ROW + count;
  const provider = PROVIDER_SHORT_LABELS[suite.provider] ?? suite.provider;

  titleBand(sheet, `${suite.featureName} — Test Case Summary`, "F");
  subtitle(sheet, "", "F");

  sheet.getCell("A4").value = "Overview";
  sheet.getCell("A4").font = BLOCK_FONT;
  const overview: [string, string | number][] = [
    ["Feature Name", suite.featureName],
    ["Module", suite.module],
    ["Provider", provider],
    ["Generated", formatDateTime(suite.createdAt)],
    ["Total Test Cases", count],
  ];
  overview.forEach(([label, value], index) => {
    sheet.getCell(`A${5 + index}`).value = label;
    sheet.getCell(`B${5 + index}`).value = value;
  });

  for (const [address, text] of [["A11", "Execution"], ["D11", "AC Coverage"]]) {
    sheet.getCell(address).value = text;
    sheet.getCell(address).font = BLOCK_FONT;
  }
  // The cached results are what a fresh export holds (every case "No Run"),
  // for viewers that show them without calculating.
  RESULT_LABELS.forEach((label, index) => {
    const row = 12 + index;
    const labelCell = sheet.getCell(`A${row}`);
    labelCell.value = label;
    colourCell(labelCell, colourOf("result", label));
    sheet.getCell(`B${row}`).value =
      count === 0 ? 0 : { formula: `COUNTIF('Test Cases'!J${FIRST_CASE_ROW}:J${last},"${label}")`, result: label === "No Run" ? count : 0 };
  });
  sheet.getCell("A17").value = "Total scenarios";
  sheet.getCell("B17").value = count === 0 ? 0 : { formula: `COUNTA('Test Cases'!A${FIRST_CASE_ROW}:A${last})`, result: count };
  sheet.getCell("A18").value = "% executed";
  sheet.getCell("B18").value = { formula: "IF(B17=0,0,(B13+B14+B15)/B17)", result: 0 };
  sheet.getCell("B18").numFmt = "0%";

  const traceability = suite.analysis?.traceability ?? [];
  traceability.forEach((entry, index) => {
    sheet.getCell(`D${12 + index}`).value = entry.acceptanceCriterion;
    sheet.getCell(`F${12 + index}`).value = entry.testCaseIds.length > 0 ? entry.testCaseIds.join(", ") : "—";
  });

  let row = Math.max(18, 11 + traceability.length) + 2;
  const blocks = [
    ["By Category", suite.testCases.map((testCase) => testCase.category), null],
    ["By Priority", suite.testCases.map((testCase) => testCase.priority), "priority"],
    ["By Severity", suite.testCases.map((testCase) => testCase.severity), "severity"],
  ] as const;
  for (const [title, values, map] of blocks) {
    sheet.getCell(`A${row}`).value = title;
    sheet.getCell(`A${row}`).font = BLOCK_FONT;
    row++;
    for (const [value, n] of countInOrder(values)) {
      const cell = sheet.getCell(`A${row}`);
      cell.value = value;
      if (map) colourCell(cell, colourOf(map, value));
      sheet.getCell(`B${row}`).value = n;
      row++;
    }
    row++;
  }
}

export async function buildWorkbook(suite: TestSuite): Promise<Blob> {
  const { Workbook } = await loadExcel();
  const workbook = new Workbook();
  workbook.creator = APP_NAME;
  workbook.created = new Date(suite.createdAt);
  // The Result column is filled in by hand later; the summary must follow it.
  workbook.calcProperties.fullCalcOnLoad = true;
  addCaseSheet(workbook, suite);
  addSummarySheet(workbook, suite);
  const bytes = await workbook.xlsx.writeBuffer();
  return new Blob([bytes as ArrayBuffer], { type: EXPORT_CONTENT_TYPES.excel });
}
