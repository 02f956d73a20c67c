import type { jsPDF } from "jspdf";
import { activityMessages } from "@/lib/activity/messages";
import { APP_VERSION } from "@/lib/app-info";
import { pdfText } from "@/lib/exports/test-plan-pdf";
import { formatDate, formatDateTime, formatDuration } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import { downloadBlob, slugify } from "@/lib/host/download";
import {
  CARD_PADDING,
  COLORS,
  CONTENT_TOP,
  CONTENT_WIDTH,
  FONT,
  LINE_H,
  MARGIN,
  SECTION_GAP,
  SECTION_HEADER_H,
  SIZE,
  createReportContext,
  drawCard,
  drawCardBox,
  drawFooters,
  drawHeader,
  drawReportTable,
  drawSectionHeaderBar,
  ensureSpace,
  loadLogoDataUrl,
  reserveBlock,
  type CardRow,
  type PdfReportContext,
  type Rgb,
  type TablePill,
} from "@/lib/pdf";
import { logActivity } from "@/lib/stores/activity-store";
import { RESULT_LABELS, type ExecutionResult, type ExecutionRun, type RunCounts } from "@/lib/types/execution";
import { computeRunCounts, resultOf } from "./counts";
import { testCaseIds } from "./execution-suite";
import { runPassRate } from "./pass-rate";

export const EXECUTION_REPORT_TITLE = "Execution Summary Report";

const INNER_WIDTH = CONTENT_WIDTH - 2 * CARD_PADDING;
const META_CARD_WIDTH = (CONTENT_WIDTH - 3 * 10) / 4;
const TILE_WIDTH = (CONTENT_WIDTH - 2 * CARD_PADDING - 4 * 10) / 5;

const RESULT_PILLS: Readonly<Record<ExecutionResult, { fill: Rgb; color: Rgb }>> = {
  pass: { fill: COLORS.successTint, color: COLORS.success },
  fail: { fill: COLORS.dangerTint, color: COLORS.danger },
  blocked: { fill: COLORS.warningTint, color: COLORS.warning },
  no_run: { fill: COLORS.grayTint, color: COLORS.gray },
  na: { fill: COLORS.grayTint, color: COLORS.gray },
};

// Passes among pass, fail and blocked; 0 when none of those was recorded.
export function reportPassRate(counts: RunCounts): number {
  return runPassRate(counts) ?? 0;
}

export function passRateBarColour(rate: number): Rgb {
  if (rate >= 80) return COLORS.success;
  if (rate >= 50) return COLORS.warning;
  return COLORS.danger;
}

// The run's start as the tester's own calendar has it.
function localDate(time: string): string {
  const date = new Date(time);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function executionReportFileName(run: ExecutionRun, suite: TestSuite): string {
  return `${slugify(suite.featureName)}-${slugify(run.name)}-execution-report-${localDate(run.startedAt)}.pdf`;
}

type FontStyle = "normal" | "bold";

function setFont(doc: jsPDF, size: number, style: FontStyle, colour: Rgb): void {
  doc.setFont(FONT, style);
  doc.setFontSize(size);
  doc.setTextColor(colour[0], colour[1], colour[2]);
}

function wrap(doc: jsPDF, text: string, width: number, size: number, style: FontStyle): string[] {
  doc.setFont(FONT, style);
  doc.setFontSize(size);
  return doc.splitTextToSize(pdfText(text), width) as string[];
}

function fittingSize(doc: jsPDF, text: string, width: number, size: number, smallest: number, style: FontStyle): number {
  doc.setFont(FONT, style);
  doc.setFontSize(size);
  const natural = doc.getTextWidth(text);
  if (natural <= width) return size;
  return Math.max(smallest, Math.floor(((size * width) / natural) * 10) / 10);
}

const orDash = (text: string) => (text.trim() === "" ? "—" : text);

function durationOf(run: ExecutionRun): string {
  return run.completedAt ? formatDuration(Date.parse(run.completedAt) - Date.parse(run.startedAt)) : "—";
}

function drawTitleAndMeta(ctx: PdfReportContext, run: ExecutionRun, suite: TestSuite, y: number): number {
  const { doc } = ctx;
  setFont(doc, SIZE.title, "bold", COLORS.text);
  y = ensureSpace(ctx, y, 22);
  doc.text(pdfText(run.name), MARGIN, y);
  y += 16;

  const cards: [string, string][] = [
    ["Test Suite", suite.featureName],
    ["Environment", orDash(run.environment)],
    ["Build Version", orDash(run.buildVersion)],
    ["Browser / Device", orDash(run.browserDevice)],
    ["Tester", orDash(run.tester)],
    ["Started", formatDateTime(run.startedAt)],
    ["Completed", run.completedAt ? formatDateTime(run.completedAt) : "In progress"],
    ["Duration", durationOf(run)],
  ];
  let top = y;
  for (let start = 0; start < cards.length; start += 4) {
    top = reserveBlock(ctx, start === 0 ? y : top + 42, 32);
    cards.slice(start, start + 4).forEach(([label, value], index) => {
      const x = MARGIN + index * (META_CARD_WIDTH + 10);
      drawCardBox(doc, x, top, META_CARD_WIDTH, 32);
      setFont(doc, SIZE.caption, "bold", COLORS.textSecondary);
      doc.text(label.toUpperCase(), x + 8, top + 12);
      // A value a little too wide (a date with its time) gets a smaller size
      // before it is cut to its first line.
      const size = fittingSize(doc, pdfText(value), META_CARD_WIDTH - 16, SIZE.card, SIZE.body, "bold");
      const [first = ""] = wrap(doc, value, META_CARD_WIDTH - 16, size, "bold");
      setFont(doc, size, "bold", COLORS.text);
      doc.text(first, x + 8, top + 24);
    });
  }
  return top + 32 + SECTION_GAP;
}

function headingRow(ctx: PdfReportContext, title: string): CardRow {
  return { height: SECTION_HEADER_H, draw: (top) => drawSectionHeaderBar(ctx, title, MARGIN + CARD_PADDING, top, INNER_WIDTH) };
}

function drawStatistics(ctx: PdfReportContext, counts: RunCounts, total: number, y: number): number {
  const { doc } = ctx;
  const x = MARGIN + CARD_PADDING;
  const rate = reportPassRate(counts);
  const tiles: [string, number][] = [
    ["Total Test Cases", total],
    ["Passed", counts.pass],
    ["Failed", counts.fail],
    ["Blocked", counts.blocked],
    ["No Run", counts.no_run],
  ];
  const rows: CardRow[] = [
    headingRow(ctx, "Statistics"),
    {
      height: 32,
      draw: (top) =>
        tiles.forEach(([label, value], index) => {
          const left = x + index * (TILE_WIDTH + 10);
          drawCardBox(doc, left, top, TILE_WIDTH, 32, { bg: COLORS.grayTint });
          setFont(doc, 10.5, "bold", COLORS.text);
          doc.text(String(value), left + 7, top + 16);
          setFont(doc, SIZE.caption, "normal", COLORS.textSecondary);
          doc.text(label, left + 7, top + 26);
        }),
    },
    {
      height: 34,
      draw: (top) => {
        setFont(doc, 7.5, "bold", COLORS.textSecondary);
        doc.text("PASS RATE", x, top + 12);
        setFont(doc, 7.5, "bold", COLORS.text);
        doc.text(`${rate}%`, x + INNER_WIDTH, top + 12, { align: "right" });
        doc.setFillColor(...COLORS.grayTint);
        doc.roundedRect(x, top + 18, INNER_WIDTH, 6, 3, 3, "F");
        doc.setFillColor(...passRateBarColour(rate));
        doc.roundedRect(x, top + 18, Math.max((rate / 100) * INNER_WIDTH, 6), 6, 3, 3, "F");
      },
    },
  ];
  return drawCard(ctx, y, { rows }) + SECTION_GAP;
}

// A card that fits on a page stays whole; longer notes continue on the next
// pages between lines instead of running past the footer.
function drawNotes(ctx: PdfReportContext, notes: string, y: number): number {
  const { doc } = ctx;
  const x = MARGIN + CARD_PADDING;
  const lines = wrap(doc, notes, INNER_WIDTH, SIZE.body, "normal");
  const rows: CardRow[] = [
    headingRow(ctx, "Notes"),
    ...lines.map(
      (line): CardRow => ({
        height: LINE_H,
        draw: (top) => {
          setFont(doc, SIZE.body, "normal", COLORS.text);
          doc.text(line, x, top);
        },
      }),
    ),
  ];
  return drawCard(ctx, y, { rows }) + SECTION_GAP;
}

function drawResults(ctx: PdfReportContext, run: ExecutionRun, suite: TestSuite, y: number): number {
  const cases = suite.testCases;
  y = ensureSpace(ctx, y, 18 + 18 + 16 * Math.min(cases.length, 3));
  y = drawSectionHeaderBar(ctx, "Test Case Results", MARGIN, y, CONTENT_WIDTH) + 2;
  const entryOf = (id: string) => (Object.hasOwn(run.results, id) ? run.results[id] : undefined);
  const pill = (row: number): TablePill | null => {
    const testCase = cases[row];
    if (!testCase) return null;
    const result = resultOf(run.results, testCase.id);
    return { text: RESULT_LABELS[result], ...RESULT_PILLS[result] };
  };
  return drawReportTable(ctx, {
    startY: y,
    head: ["ID", "Title", "Category", "Result", "Defect Ref", "Notes"],
    body: cases.map((testCase) => {
      const entry = entryOf(testCase.id);
      return [
        pdfText(testCase.id),
        pdfText(testCase.title),
        pdfText(testCase.category),
        "",
        pdfText(orDash(entry?.defectRef ?? "")),
        pdfText(orDash(entry?.notes ?? "")),
      ];
    }),
    columnWidths: { 0: 38, 2: 65, 3: 45, 4: 60 },
    shares: { 1: 1, 5: 1 },
    pills: { 3: pill },
  });
}

// Builds the printable summary of one run; it never writes anywhere.
export async function buildExecutionReportPdf(run: ExecutionRun, suite: TestSuite): Promise<Blob> {
  const logo = await loadLogoDataUrl();
  const headerMeta = [EXECUTION_REPORT_TITLE, formatDate(run.startedAt), `v${APP_VERSION}`].join("  ·  ");
  const ctx = await createReportContext(
    { logo, headerMeta: pdfText(headerMeta), footerSubtitle: EXECUTION_REPORT_TITLE },
    JSON.stringify([run, suite.featureName, suite.testCases.map((testCase) => [testCase.id, testCase.title, testCase.category])]),
  );
  drawHeader(ctx);

  const counts = computeRunCounts(testCaseIds(suite), run.results);
  let y = drawTitleAndMeta(ctx, run, suite, CONTENT_TOP);
  y = drawStatistics(ctx, counts, suite.testCases.length, y);
  if (run.notes.trim() !== "") y = drawNotes(ctx, run.notes, y);
  drawResults(ctx, run, suite, y);
  drawFooters(ctx.doc, EXECUTION_REPORT_TITLE);
  return ctx.doc.output("blob");
}

// True once saved; false when the save dialog was cancelled. Failures reject.
export async function exportExecutionReport(run: ExecutionRun, suite: TestSuite): Promise<boolean> {
  const blob = await buildExecutionReportPdf(run, suite);
  const saved = await downloadBlob(blob, executionReportFileName(run, suite));
  if (saved) void logActivity(activityMessages.runReportExported(run.name), run.suiteId);
  return saved;
}
