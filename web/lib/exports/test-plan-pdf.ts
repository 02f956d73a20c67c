import type { jsPDF } from "jspdf";
import { APP_VERSION } from "@/lib/app-info";
import { formatDate, formatDuration } from "@/lib/format";
import type { Level, Severity, TestSuite } from "@/lib/generation/types";
import {
  CARD_PADDING,
  COLORS,
  CONTENT_LIMIT,
  CONTENT_TOP,
  CONTENT_WIDTH,
  FONT,
  LINE_H,
  MARGIN,
  SECTION_GAP,
  SECTION_HEADER_H,
  SIZE,
  addReportPage,
  cardHeight,
  cardLeadHeight,
  createReportContext,
  drawCard,
  drawCardBox,
  drawFooters,
  drawHeader,
  drawPill,
  drawReportTable,
  drawSectionHeaderBar,
  ensureSpace,
  headingRoom,
  loadLogoDataUrl,
  reserveBlock,
  type CardColours,
  type CardRow,
  type PdfReportContext,
  type Rgb,
  type TablePill,
} from "@/lib/pdf";
import { PROVIDER_SHORT_LABELS } from "@/lib/settings/settings";

export const TEST_PLAN_FOOTER = "AI Generated Test Plan";

interface TestPlanContext extends PdfReportContext {
  suite: TestSuite;
}

type FontStyle = "normal" | "bold";
interface Colours {
  fill: Rgb;
  text: Rgb;
}

const LEVEL_COLOURS: Readonly<Record<Level, Colours>> = {
  High: { fill: COLORS.dangerTint, text: COLORS.danger },
  Medium: { fill: COLORS.warningTint, text: COLORS.warning },
  Low: { fill: COLORS.successTint, text: COLORS.success },
};
const SEVERITY_COLOURS: Readonly<Record<Severity, Colours>> = {
  Critical: { fill: COLORS.dangerTint, text: COLORS.danger },
  Major: { fill: COLORS.warningTint, text: [180, 83, 9] },
  Minor: { fill: [254, 249, 195], text: [133, 77, 14] },
  Trivial: { fill: COLORS.grayTint, text: COLORS.gray },
};
const PRIMARY_PILL: Colours = { fill: COLORS.primaryTint, text: COLORS.primary };
// A value outside the known ones (an older record) still gets a readable pill.
const GRAY_PILL: Colours = { fill: COLORS.grayTint, text: COLORS.gray };

const pill = (text: string | undefined, colours: Colours | undefined): TablePill | null =>
  text ? { text: pdfText(text), fill: (colours ?? GRAY_PILL).fill, color: (colours ?? GRAY_PILL).text } : null;

// Every script is drawn; only control characters go: carriage returns
// vanish, tabs and the rest become blanks.
export function pdfText(text: string): string {
  return text.replace(/\r/g, "").replace(/\t/g, "  ").replace(/[\u0000-\u0009\u000b-\u001f\u007f]/g, " ");
}

function setFont(doc: jsPDF, size: number, style: FontStyle, colour: Rgb): void {
  doc.setFont(FONT, style);
  doc.setFontSize(size);
  doc.setTextColor(colour[0], colour[1], colour[2]);
}

function wrap(doc: jsPDF, text: string, width: number, size: number, style: FontStyle = "normal"): string[] {
  doc.setFont(FONT, style);
  doc.setFontSize(size);
  return doc.splitTextToSize(pdfText(text), width) as string[];
}

const percent = (part: number, whole: number) => (whole === 0 ? 0 : Math.round((part / whole) * 100));
const orDash = (items: readonly string[]) => (items.length > 0 ? items.join(", ") : "—");
const blank = (text: string | undefined) => (text ?? "").trim() === "";

function providerText(suite: TestSuite): string {
  const label = PROVIDER_SHORT_LABELS[suite.provider] ?? suite.provider;
  return suite.model ? `${label} ${suite.model}` : label;
}

// A run of empty space inside a card.
const gap = (height: number): CardRow => ({ height, draw: () => {} });

function headingRow(ctx: PdfReportContext, title: string, x: number, width: number): CardRow {
  return { height: SECTION_HEADER_H, draw: (top) => drawSectionHeaderBar(ctx, title, x, top, width) };
}

function textRows(ctx: PdfReportContext, lines: readonly string[], x: number, size: number, style: FontStyle, colour: Rgb, baseline = 0): CardRow[] {
  return lines.map((line) => ({
    height: LINE_H,
    draw: (top) => {
      setFont(ctx.doc, size, style, colour);
      ctx.doc.text(line, x, top + baseline);
    },
  }));
}

function sectionHeading(ctx: PdfReportContext, title: string, y: number, room: number): number {
  const top = ensureSpace(ctx, y, room);
  return drawSectionHeaderBar(ctx, title, MARGIN, top, CONTENT_WIDTH) + 2;
}

function sectionNote(ctx: PdfReportContext, text: string, y: number): number {
  setFont(ctx.doc, SIZE.body, "normal", COLORS.textSecondary);
  ctx.doc.text(text, MARGIN, y);
  return y + SECTION_GAP;
}

// Cards that stand side by side. Together they fit on one page as usual;
// taller than a page, each column breaks between its rows and goes on with
// the others on the next page.
interface CardColumn extends CardColours {
  x: number;
  width: number;
  rows: readonly CardRow[];
}

function drawCardColumns(ctx: PdfReportContext, y: number, columns: readonly CardColumn[], sameHeight: boolean): number {
  const tallest = Math.max(...columns.map((column) => cardHeight(column.rows)));
  if (tallest <= CONTENT_LIMIT - CONTENT_TOP) {
    const top = reserveBlock(ctx, y, tallest);
    for (const column of columns) drawSlice(ctx, column, top, sameHeight ? tallest : cardHeight(column.rows), column.rows);
    return top + tallest;
  }

  const next = columns.map(() => 0);
  let top = y;
  for (;;) {
    const room = CONTENT_LIMIT - top - 2 * CARD_PADDING;
    const slices = columns.map((column, index) => {
      let end = next[index];
      let height = 0;
      while (end < column.rows.length && (height + column.rows[end].height <= room || (end === next[index] && top === CONTENT_TOP))) {
        height += column.rows[end].height;
        end++;
      }
      return { end, height };
    });
    const moved = slices.some(({ end }, index) => end > next[index]);
    if (moved) {
      const sliceHeight = Math.max(...slices.map(({ height }) => height)) + 2 * CARD_PADDING;
      columns.forEach((column, index) => {
        const { end, height } = slices[index];
        if (end === next[index]) return;
        drawSlice(ctx, column, top, sameHeight ? sliceHeight : height + 2 * CARD_PADDING, column.rows.slice(next[index], end));
        next[index] = end;
      });
      if (columns.every((column, index) => next[index] >= column.rows.length)) return top + sliceHeight;
    }
    top = addReportPage(ctx);
  }
}

function drawSlice(ctx: PdfReportContext, column: CardColumn, top: number, height: number, rows: readonly CardRow[]): void {
  drawCardBox(ctx.doc, column.x, top, column.width, height, column);
  let rowTop = top + CARD_PADDING;
  for (const row of rows) {
    row.draw(rowTop);
    rowTop += row.height;
  }
}

function drawTitleBlock(ctx: TestPlanContext, y: number): number {
  const { doc, suite } = ctx;
  setFont(doc, SIZE.title, "bold", COLORS.text);
  y = ensureSpace(ctx, y, 22);
  doc.text(pdfText(suite.featureName), MARGIN, y);
  y += 16;

  const cards: [string, string][] = [
    ["Module", blank(suite.module) ? "—" : suite.module],
    ["AI Provider", providerText(suite)],
    ["Generated", formatDate(suite.createdAt)],
  ];
  if (suite.generationDurationMs !== undefined) cards.push(["Generation Time", formatDuration(suite.generationDurationMs)]);
  cards.push(["Test Cases", String(suite.testCases.length)]);

  const width = (CONTENT_WIDTH - 10 * (cards.length - 1)) / cards.length;
  const top = reserveBlock(ctx, y, 32);
  cards.forEach(([label, value], index) => {
    const x = MARGIN + index * (width + 10);
    drawCardBox(doc, x, top, width, 32);
    setFont(doc, SIZE.caption, "bold", COLORS.textSecondary);
    doc.text(label.toUpperCase(), x + 8, top + 12);
    const [first = ""] = wrap(doc, value, width - 16, SIZE.card, "bold");
    setFont(doc, SIZE.card, "bold", COLORS.text);
    doc.text(first, x + 8, top + 24);
  });
  return top + 32 + 12;
}

function drawTextSection(ctx: TestPlanContext, title: string, text: string | undefined, y: number): number {
  // The first line needs 12 below the heading.
  y = sectionHeading(ctx, title, y, Math.max(24, headingRoom(12)));
  const lines = wrap(ctx.doc, blank(text) ? "Not provided." : (text as string), CONTENT_WIDTH, SIZE.body);
  for (const line of lines) {
    y = ensureSpace(ctx, y, 12);
    setFont(ctx.doc, SIZE.body, "normal", COLORS.textSecondary);
    ctx.doc.text(line, MARGIN, y);
    y += LINE_H;
  }
  return y + SECTION_GAP;
}

function drawSummaryAndRules(ctx: TestPlanContext, y: number): number {
  const { doc } = ctx;
  const analysis = ctx.suite.analysis!;
  const width = (CONTENT_WIDTH - 10) / 2;
  const inner = width - 2 * CARD_PADDING;
  const left = MARGIN;
  const right = MARGIN + width + 10;

  const { summary } = analysis;
  const summaryRows: CardRow[] = [
    headingRow(ctx, "Requirement Summary", left + CARD_PADDING, inner),
    ...textRows(ctx, wrap(doc, summary.objective, inner, SIZE.body), left + CARD_PADDING, SIZE.body, "normal", COLORS.textSecondary),
    gap(4),
  ];
  const facts: [string, string][] = [
    ["Primary Actor(s)", orDash(summary.primaryActors)],
    ["Affected Module(s)", orDash(summary.affectedModules)],
    ["Workflow", summary.mainWorkflow],
  ];
  for (const [label, value] of facts) {
    const lines = wrap(doc, value, inner - 82, SIZE.body);
    const valueRows = textRows(ctx, lines.length > 0 ? lines : [""], left + CARD_PADDING + 82, SIZE.body, "normal", COLORS.textSecondary);
    const [first, ...rest] = valueRows;
    summaryRows.push(
      {
        height: first.height,
        draw: (top) => {
          setFont(doc, SIZE.body, "bold", COLORS.text);
          doc.text(label, left + CARD_PADDING, top);
          first.draw(top);
        },
      },
      ...rest,
      gap(5),
    );
  }
  // The card's height leaves 2 more below the objective than is drawn there.
  summaryRows.push(gap(2));

  const rulesRows: CardRow[] = [headingRow(ctx, "Business Rules", right + CARD_PADDING, inner)];
  if (analysis.businessRules.length === 0) {
    rulesRows.push(...textRows(ctx, ["No business rules were identified."], right + CARD_PADDING, SIZE.body, "normal", COLORS.textSecondary), gap(2));
  }
  for (const rule of analysis.businessRules) {
    const x = right + CARD_PADDING;
    const [first, ...rest] = textRows(ctx, wrap(doc, rule, inner - 14, SIZE.body), x + 14, SIZE.body, "normal", COLORS.text);
    rulesRows.push(
      {
        height: first.height,
        draw: (top) => {
          doc.setDrawColor(...COLORS.success);
          doc.setLineWidth(1.2);
          doc.lines(
            [
              [2, 2],
              [5, -6],
            ],
            x,
            top - 3,
            [1, 1],
            "S",
            false,
          );
          first.draw(top);
        },
      },
      ...rest,
      gap(3),
    );
  }

  const bottom = drawCardColumns(
    ctx,
    y,
    [
      { x: left, width, rows: summaryRows },
      { x: right, width, rows: rulesRows },
    ],
    false,
  );
  return bottom + SECTION_GAP;
}

function drawGaps(ctx: TestPlanContext, y: number): number {
  const { gaps } = ctx.suite.analysis!;
  const x = MARGIN + CARD_PADDING;
  const rows: CardRow[] = [headingRow(ctx, "Requirement Gaps", x, CONTENT_WIDTH - 2 * CARD_PADDING)];
  const entries = gaps.length > 0 ? gaps : ["No requirement gaps were identified — the requirement looks sufficiently specified."];
  for (const entry of entries) {
    const lines = wrap(ctx.doc, entry, CONTENT_WIDTH - 20 - 14, SIZE.body);
    rows.push(...textRows(ctx, gaps.length > 0 ? lines.map((line) => `•  ${line}`) : lines, x, SIZE.body, "normal", COLORS.text), gap(3));
  }
  const colours = gaps.length > 0 ? { bg: COLORS.warningTint, border: COLORS.warning } : { bg: COLORS.successTint, border: COLORS.success };
  return drawCard(ctx, y, { rows, ...colours }) + SECTION_GAP;
}

function drawRisks(ctx: TestPlanContext, y: number): number {
  const { risks } = ctx.suite.analysis!;
  y = sectionHeading(ctx, "Risk Assessment", y, 18 + 18 + 16 * Math.min(risks.length, 3));
  if (risks.length === 0) return sectionNote(ctx, "No significant risk areas were identified for this requirement.", y);

  const detailed = risks.some((risk) => !blank(risk.likelihood) || !blank(risk.impact) || !blank(risk.mitigation));
  const levelPill = (value: string | undefined) => pill(value, LEVEL_COLOURS[value as Level]);
  if (detailed) {
    return drawReportTable(ctx, {
      startY: y,
      head: ["Area", "Risk", "Severity", "Likelihood", "Impact", "Mitigation"],
      body: risks.map((risk) => [pdfText(risk.area), pdfText(risk.explanation), "", "", "", blank(risk.mitigation) ? "—" : pdfText(risk.mitigation ?? "")]),
      columnWidths: { 0: 52, 2: 44, 3: 50, 4: 42, 5: 105 },
      pills: {
        2: (row) => levelPill(risks[row]?.level),
        3: (row) => levelPill(risks[row]?.likelihood),
        4: (row) => levelPill(risks[row]?.impact),
      },
    });
  }
  return drawReportTable(ctx, {
    startY: y,
    head: ["Area", "Risk", "Severity"],
    body: risks.map((risk) => [pdfText(risk.area), pdfText(risk.explanation), ""]),
    columnWidths: { 0: 90, 2: 55 },
    pills: { 2: (row) => levelPill(risks[row]?.level) },
  });
}

function drawScenarios(ctx: TestPlanContext, y: number): number {
  const { doc } = ctx;
  const { scenarios } = ctx.suite.analysis!;
  if (scenarios.length === 0) {
    y = sectionHeading(ctx, "High-Level Scenarios", y, 18 + 60);
    return sectionNote(ctx, "No high-level scenarios were identified.", y);
  }

  const width = (CONTENT_WIDTH - 20) / 3;
  const scenarioRows: CardColumn[][] = [];
  for (let start = 0; start < scenarios.length; start += 3) {
    const columns = scenarios.slice(start, start + 3).map((scenario, index): CardColumn => {
      const x = MARGIN + index * (width + 10) + CARD_PADDING;
      const [title = ""] = wrap(doc, scenario.title, width - 20, 8.5, "bold");
      // Stored without a category, a scenario is grouped under "Other" on the page.
      const category = scenario.category || "Other";
      // The card is as tall as the description wrapped at body size, though it is drawn a little smaller.
      const drawn = wrap(doc, scenario.description, width - 20, 7.5);
      const spare = Math.max(0, wrap(doc, scenario.description, width - 20, SIZE.body).length - drawn.length) * LINE_H;
      return {
        x: x - CARD_PADDING,
        width,
        rows: [
          {
            height: 18,
            draw: (top) => {
              setFont(doc, 8.5, "bold", COLORS.text);
              doc.text(title, x, top + 2);
              drawPill(doc, x, top + 15, pdfText(category), PRIMARY_PILL.fill, PRIMARY_PILL.text);
            },
          },
          ...textRows(ctx, drawn, x, 7.5, "normal", COLORS.textSecondary, LINE_H),
          gap(8 + spare),
        ],
      };
    });
    scenarioRows.push(columns);
  }
  const firstRow = cardLeadHeight(...scenarioRows[0].map((column) => column.rows));
  y = sectionHeading(ctx, "High-Level Scenarios", y, Math.max(18 + 60, headingRoom(firstRow)));
  for (const columns of scenarioRows) y = drawCardColumns(ctx, y, columns, true) + 10;
  return y + SECTION_GAP - 10;
}

function drawCaseSummary(ctx: TestPlanContext, y: number): number {
  const { testCases } = ctx.suite;
  y = sectionHeading(ctx, "Test Case Summary", y, 18 + 18 + 16 * Math.min(testCases.length, 3));
  const withRef = testCases.some((testCase) => !blank(testCase.requirementReference));
  // The part of a row carried over to the next page comes back without its index
  // (-1); its pill was drawn with the first part.
  const categoryPill = (row: number) => pill(testCases[row]?.category, PRIMARY_PILL);
  const severityPill = (row: number) => pill(testCases[row]?.severity, SEVERITY_COLOURS[testCases[row]?.severity]);
  const priorityPill = (row: number) => pill(testCases[row]?.priority, LEVEL_COLOURS[testCases[row]?.priority]);
  if (withRef) {
    return drawReportTable(ctx, {
      startY: y,
      head: ["ID", "Title", "Ref", "Category", "Severity", "Priority"],
      body: testCases.map((testCase) => [
        pdfText(testCase.id),
        pdfText(testCase.title),
        blank(testCase.requirementReference) ? "—" : pdfText(testCase.requirementReference),
        "",
        "",
        "",
      ]),
      columnWidths: { 0: 38, 2: 50, 3: 58, 4: 52, 5: 48 },
      pills: { 3: categoryPill, 4: severityPill, 5: priorityPill },
    });
  }
  return drawReportTable(ctx, {
    startY: y,
    head: ["ID", "Title", "Category", "Severity", "Priority"],
    body: testCases.map((testCase) => [pdfText(testCase.id), pdfText(testCase.title), "", "", ""]),
    columnWidths: { 0: 42, 2: 65, 3: 56, 4: 52 },
    pills: { 2: categoryPill, 3: severityPill, 4: priorityPill },
  });
}

// A pill that starts before this still fits inside the card.
const PILL_ROW_END = 505.28;

function drawTraceability(ctx: TestPlanContext, y: number): number {
  const { doc } = ctx;
  const { traceability } = ctx.suite.analysis!;
  if (traceability.length === 0) {
    y = sectionHeading(ctx, "Acceptance Criteria Traceability", y, 18 + 50);
    return sectionNote(ctx, "No acceptance criteria to trace.", y);
  }

  const x = MARGIN + CARD_PADDING;
  const cards = traceability.map((entry, index): CardRow[] => {
    const label = `AC-${String(index + 1).padStart(3, "0")}`;
    const covered = entry.testCaseIds.length > 0;
    const rows: CardRow[] = [
      {
        height: 10,
        draw: (top) => {
          setFont(doc, SIZE.caption, "bold", COLORS.primary);
          doc.text(label, x, top);
        },
      },
      ...textRows(ctx, wrap(doc, entry.acceptanceCriterion, CONTENT_WIDTH - 20, SIZE.body, "bold"), x, SIZE.body, "bold", COLORS.text, 2),
      gap(4),
      {
        height: covered ? 20 : 11,
        draw: (top) => {
          if (!covered) {
            setFont(doc, SIZE.caption, "normal", COLORS.danger);
            doc.text("Not covered by any test case", x, top + 8);
            return;
          }
          // One row of pills; the ids that would start past the card's edge are left out.
          let pillX = x;
          for (const id of entry.testCaseIds) {
            pillX += drawPill(doc, pillX, top + 9, pdfText(id), PRIMARY_PILL.fill, PRIMARY_PILL.text) + 5;
            if (pillX > PILL_ROW_END) break;
          }
        },
      },
    ];
    return rows;
  });
  y = sectionHeading(ctx, "Acceptance Criteria Traceability", y, Math.max(18 + 50, headingRoom(cardLeadHeight(cards[0]))));
  for (const rows of cards) y = drawCard(ctx, y, { rows }) + 5;
  return y + SECTION_GAP - 5;
}

interface Tile {
  label: string;
  value: string;
  sub?: string;
}

function drawCoverage(ctx: TestPlanContext, y: number): number {
  const { doc, suite } = ctx;
  const traceability = suite.analysis?.traceability ?? [];
  const cases = suite.testCases;
  const covered = traceability.filter((entry) => entry.testCaseIds.length > 0).length;

  const tiles: Tile[] = [{ label: "Total Test Cases", value: String(cases.length) }];
  if (traceability.length > 0) {
    tiles.push({ label: "Requirements Covered", value: `${covered}/${traceability.length}`, sub: `${percent(covered, traceability.length)}%` });
  }
  const byCategory = new Map<string, number>();
  for (const testCase of cases) byCategory.set(testCase.category, (byCategory.get(testCase.category) ?? 0) + 1);
  for (const [category, count] of byCategory) tiles.push({ label: category, value: String(count), sub: `${percent(count, cases.length)}%` });
  tiles.push({ label: "Automation Candidates", value: `${percent(cases.filter((testCase) => testCase.automationCandidate).length, cases.length)}%` });
  if (traceability.length > 0) tiles.push({ label: "Not Covered", value: String(traceability.length - covered) });
  // No traceability means nothing is known to be covered, as the page shows it.
  const overall = percent(covered, traceability.length);

  const inner = CONTENT_WIDTH - 2 * CARD_PADDING;
  const x = MARGIN + CARD_PADDING;
  const rows: CardRow[] = [headingRow(ctx, "Coverage Statistics", x, inner)];
  for (let start = 0; start < tiles.length; start += 4) {
    const row = tiles.slice(start, start + 4);
    const width = (inner - 10 * (row.length - 1)) / row.length;
    if (start > 0) rows.push(gap(10));
    rows.push({
      height: 32,
      draw: (top) =>
        row.forEach((tile, index) => {
          const left = x + index * (width + 10);
          drawCardBox(doc, left, top, width, 32, { bg: COLORS.grayTint });
          setFont(doc, 10.5, "bold", COLORS.text);
          doc.text(pdfText(tile.value), left + 7, top + 16);
          setFont(doc, SIZE.caption, "normal", COLORS.textSecondary);
          doc.text(pdfText(tile.label), left + 7, top + 26);
          if (tile.sub) {
            setFont(doc, SIZE.caption, "normal", COLORS.success);
            doc.text(tile.sub, left + width - 7, top + 16, { align: "right" });
          }
        }),
    });
  }
  rows.push({
    height: 34,
    draw: (top) => {
      setFont(doc, 7.5, "bold", COLORS.textSecondary);
      doc.text("OVERALL COVERAGE", x, top + 12);
      setFont(doc, 7.5, "bold", COLORS.text);
      doc.text(`${overall}%`, x + inner, top + 12, { align: "right" });
      doc.setFillColor(...COLORS.grayTint);
      doc.roundedRect(x, top + 18, inner, 6, 3, 3, "F");
      doc.setFillColor(...COLORS.primary);
      doc.roundedRect(x, top + 18, Math.max((overall / 100) * inner, 6), 6, 3, 3, "F");
    },
  });
  return drawCard(ctx, y, { rows }) + SECTION_GAP;
}

// Builds the printable test plan of one suite; it never writes anywhere.
export async function buildTestPlanPdf(suite: TestSuite): Promise<Blob> {
  const logo = await loadLogoDataUrl();
  const headerMeta = ["Test Plan", formatDate(suite.createdAt), `v${APP_VERSION}`, `Generated by ${providerText(suite)}`].join("  ·  ");
  const base = await createReportContext({ logo, headerMeta: pdfText(headerMeta), footerSubtitle: TEST_PLAN_FOOTER }, JSON.stringify(suite));
  const ctx: TestPlanContext = { ...base, suite };
  drawHeader(ctx);

  let y = drawTitleBlock(ctx, CONTENT_TOP);
  if (!suite.analysis) {
    y = drawTextSection(ctx, "User Story", suite.input?.userStory, y);
    y = drawTextSection(ctx, "Acceptance Criteria", suite.input?.acceptanceCriteria, y);
    y = drawCaseSummary(ctx, y);
    drawCoverage(ctx, y);
  } else {
    y = drawSummaryAndRules(ctx, y);
    y = drawGaps(ctx, y);
    y = drawRisks(ctx, y);
    y = drawScenarios(ctx, y);
    y = drawCaseSummary(ctx, y);
    y = drawTraceability(ctx, y);
    drawCoverage(ctx, y);
  }
  drawFooters(ctx.doc, TEST_PLAN_FOOTER);
  return ctx.doc.output("blob");
}
