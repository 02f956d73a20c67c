import autoTable, { type CellHookData, type RowInput, type Styles, type UserOptions } from "jspdf-autotable";
import { COLORS, CONTENT_BOTTOM, CONTENT_WIDTH, FONT, CONTENT_TOP, MARGIN, PAGE_HEIGHT, SECTION_GAP, SIZE, type Rgb } from "./constants";
import { drawHeader, drawPill, pillWidth, type PdfReportContext } from "./kit";

export interface TablePill {
  text: string;
  fill: Rgb;
  color: Rgb;
}

export interface ReportTableOptions {
  startY: number;
  head: string[];
  body: RowInput[];
  // Widths by column index; other columns share what is left, by their
  // weight in `shares` (1 unless given), so no cell's text decides a width.
  columnWidths?: Readonly<Record<number, number>>;
  shares?: Readonly<Record<number, number>>;
  // Pill columns hold empty cell text; the pill of a body cell comes from here
  // (null leaves the cell empty).
  pills?: Readonly<Record<number, (rowIndex: number) => TablePill | null>>;
}

const rgb = (colour: Rgb): [number, number, number] => [colour[0], colour[1], colour[2]];

// The one style of every report table.
export function reportTableStyle(): Pick<
  UserOptions,
  "theme" | "styles" | "headStyles" | "bodyStyles" | "alternateRowStyles" | "margin" | "showHead"
> {
  return {
    theme: "striped",
    styles: {
      font: FONT,
      fontSize: SIZE.body,
      cellPadding: 4,
      overflow: "linebreak",
      textColor: rgb(COLORS.text),
      lineColor: rgb(COLORS.border),
      lineWidth: 0.4,
    },
    headStyles: { fillColor: rgb(COLORS.primary), textColor: rgb(COLORS.white), fontStyle: "bold", fontSize: SIZE.caption + 0.5 },
    bodyStyles: { fillColor: rgb(COLORS.white) },
    alternateRowStyles: { fillColor: rgb(COLORS.bg) },
    margin: { left: MARGIN, right: MARGIN, bottom: PAGE_HEIGHT - CONTENT_BOTTOM + 8, top: CONTENT_TOP },
    showHead: "everyPage",
  };
}

// Every column's width, the free columns sharing what the fixed ones leave.
export function tableColumnWidths(count: number, fixed: Readonly<Record<number, number>>, shares: Readonly<Record<number, number>> = {}): number[] {
  const free = Array.from({ length: count }, (_, index) => index).filter((index) => fixed[index] === undefined);
  const left = CONTENT_WIDTH - Object.values(fixed).reduce((sum, width) => sum + width, 0);
  const weights = free.reduce((sum, index) => sum + (shares[index] ?? 1), 0);
  return Array.from({ length: count }, (_, index) => fixed[index] ?? (left * (shares[index] ?? 1)) / weights);
}

// Draws a table from startY and returns where the report continues below it.
export function drawReportTable(ctx: PdfReportContext, { startY, head, body, columnWidths = {}, shares = {}, pills = {} }: ReportTableOptions): number {
  const { doc } = ctx;
  const columnStyles: Record<number, Partial<Styles>> = {};
  tableColumnWidths(head.length, columnWidths, shares).forEach((width, index) => (columnStyles[index] = { cellWidth: width }));

  autoTable(doc, {
    ...reportTableStyle(),
    startY,
    head: [head],
    body,
    columnStyles,
    // The page the table starts on already has its band.
    willDrawPage: (data) => {
      if (data.pageNumber > 1) drawHeader(ctx);
    },
    didDrawCell: (data: CellHookData) => {
      // The part of a row carried onto the next page comes with index -1.
      if (data.section !== "body" || data.row.index < 0) return;
      const pill = pills[data.column.index]?.(data.row.index);
      if (!pill) return;
      const width = pillWidth(doc, pill.text);
      drawPill(doc, data.cell.x + (data.cell.width - width) / 2, data.cell.y + data.cell.height / 2 + 2.5, pill.text, pill.fill, pill.color);
    },
  });
  const finalY = (doc as unknown as { lastAutoTable?: { finalY?: number } }).lastAutoTable?.finalY ?? startY;
  return finalY + SECTION_GAP;
}
