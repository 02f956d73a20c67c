import { jsPDF } from "jspdf";
import { PDF_FALLBACK_FONT, PDF_FONT, PDF_FONT_FILES, loadPdfFont, type PdfFontFile } from "./fonts";
import type { PdfReportContext } from "./kit";
import { installUnicodeText } from "./unicode-text";

interface EmbeddedFont {
  fontName: string;
  metadata: { post: { raw(): number[] | null } };
}

// Six capitals and a plus mark a font as a subset, for readers and preflight tools.
const SUBSET_NAMES: Readonly<Record<PdfFontFile, string>> = {
  "DejaVuSansCondensed.ttf": "TVSANS+DejaVuSansCondensed",
  "DejaVuSansCondensed-Bold.ttf": "TVSBLD+DejaVuSansCondensed-Bold",
  "DroidSansFallbackFull.ttf": "TVFALL+DroidSansFallbackFull",
};

function addFont(doc: jsPDF, file: PdfFontFile, data: string, family: string, style: string): EmbeddedFont {
  doc.addFileToVFS(file, data);
  doc.addFont(file, family, style, undefined, "Identity-H");
  const font = (doc.internal as unknown as { getFont(family: string, style: string): EmbeddedFont }).getFont(family, style);
  dropGlyphNames(font);
  return font;
}

// The subset keeps the whole glyph name table, most of a Latin subset's bytes;
// a version 3 table names no glyphs, and PDF readers look glyphs up by id.
function dropGlyphNames(font: EmbeddedFont): void {
  const { post } = font.metadata;
  const raw = post.raw.bind(post);
  post.raw = () => {
    const table = raw();
    if (!table || table.length < 32) return table;
    return [0, 3, 0, 0, ...table.slice(4, 16), ...new Array<number>(16).fill(0)];
  };
}

// The library names an embedded font by its family, the key the code selects
// it by; the file gets each font's own subset name instead.
function nameFontsInOutput(doc: jsPDF, fonts: readonly [EmbeddedFont, PdfFontFile][]): void {
  const output = doc.output.bind(doc) as (...args: unknown[]) => unknown;
  (doc as unknown as { output: (...args: unknown[]) => unknown }).output = (...args) => {
    const families = fonts.map(([font]) => font.fontName);
    fonts.forEach(([font, file]) => (font.fontName = SUBSET_NAMES[file]));
    try {
      return output(...args);
    } finally {
      fonts.forEach(([font], index) => (font.fontName = families[index]));
    }
  };
}

// `text` is everything the document will print, or a superset of it: the
// fallback font is loaded only when some of it lacks a glyph in the main one.
export async function createPdfDocument(text: string): Promise<jsPDF> {
  const [regular, bold] = await Promise.all([loadPdfFont(PDF_FONT_FILES.regular), loadPdfFont(PDF_FONT_FILES.bold)]);
  const doc = new jsPDF({ unit: "pt", format: "a4", compress: true, putOnlyUsedFonts: true });
  const fonts: [EmbeddedFont, PdfFontFile][] = [
    [addFont(doc, PDF_FONT_FILES.regular, regular, PDF_FONT, "normal"), PDF_FONT_FILES.regular],
    [addFont(doc, PDF_FONT_FILES.bold, bold, PDF_FONT, "bold"), PDF_FONT_FILES.bold],
  ];
  doc.setFont(PDF_FONT, "normal");
  const fallback = needsFallback(doc, text);
  if (fallback) {
    const data = await loadPdfFont(PDF_FONT_FILES.fallback);
    fonts.push([addFont(doc, PDF_FONT_FILES.fallback, data, PDF_FALLBACK_FONT, "normal"), PDF_FONT_FILES.fallback]);
  }
  installUnicodeText(doc, fallback);
  nameFontsInOutput(doc, fonts);
  return doc;
}

function needsFallback(doc: jsPDF, text: string): boolean {
  const codeMap = (doc.getFont() as unknown as { metadata: { cmap: { unicode: { codeMap: Record<number, number | undefined> } } } }).metadata.cmap.unicode
    .codeMap;
  for (const char of text) {
    const code = char.codePointAt(0) ?? 0;
    if (code >= 0x2e80 && code <= 0xffff && !codeMap[code]) return true;
  }
  return false;
}

// A fresh A4 document in points; the caller draws the first header band.
export async function createReportContext(options: Omit<PdfReportContext, "doc">, text: string): Promise<PdfReportContext> {
  return { doc: await createPdfDocument(text), ...options };
}
