import { jsPDF } from "jspdf";
import { PDF_FALLBACK_FONT, PDF_FONT } from "./fonts";

// Drawn for a character neither font has (most emoji, astral code points: the
// PDF library encodes the Basic Multilingual Plane only).
export const MISSING_GLYPH = "□";

// Zero-width joiners and variation selectors of emoji sequences have no glyph.
const IGNORED = /[\u200b-\u200d\u2060\ufe00-\ufe0f\ufeff]/gu;
const RTL_CHAR = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/u;
const LINE_BREAK = /\r\n|\r|\n/;

interface TtfMetadata {
  cmap: { unicode: { codeMap: Record<number, number | undefined> } };
}
interface PdfFont {
  fontName: string;
  fontStyle: string;
  metadata?: TtfMetadata;
}
interface Internal {
  getFont(family?: string, style?: string): PdfFont;
  scaleFactor: number;
}

type Face = "primary" | "fallback";
interface Run {
  face: Face;
  text: string;
}

type TextOptions = { align?: string; maxWidth?: number; baseline?: string } & Record<string, unknown>;
type TextFn = (text: string | string[], x: number, y: number, options?: TextOptions) => jsPDF;
type UnitWidthFn = (text: string, options?: { font?: PdfFont; fontSize?: number }) => number;

const processArabic = (jsPDF.API as unknown as { processArabic: (text: string) => string }).processArabic;

type Direction = "L" | "R";
const MIRRORED: Readonly<Record<string, string>> = { "(": ")", ")": "(", "[": "]", "]": "[", "{": "}", "}": "{", "<": ">", ">": "<", "«": "»", "»": "«" };
const strongOf = (char: string): Direction | null => (RTL_CHAR.test(char) ? "R" : /[\p{L}\p{N}]/u.test(char) ? "L" : null);

// Logical to visual order for one line, a small form of the bidirectional
// algorithm: the line's direction comes from its first strong character,
// neutrals between two runs of one direction join them, others take the
// line's direction; right-to-left runs are reversed and their brackets mirrored.
export function visualOrder(line: string): string {
  if (!RTL_CHAR.test(line)) return line;
  const chars = [...line];
  const strong = chars.map(strongOf);
  const base: Direction = strong.find((direction) => direction !== null) ?? "L";
  const resolved: Direction[] = [];
  let previous: Direction = base;
  for (let index = 0; index < chars.length; index++) {
    const own = strong[index];
    if (own) {
      resolved.push(own);
      previous = own;
      continue;
    }
    const next = strong.slice(index + 1).find((direction) => direction !== null) ?? base;
    resolved.push(next === previous ? previous : base);
  }
  // Levels: base 0 for a left-to-right line; in a right-to-left line its
  // right-to-left text is 1 and embedded left-to-right text 2.
  const levels = resolved.map((direction) => (base === "L" ? (direction === "R" ? 1 : 0) : direction === "R" ? 1 : 2));
  const glyphs = chars.map((char, index) => (resolved[index] === "R" ? (MIRRORED[char] ?? char) : char));
  const order = chars.map((_, index) => index);
  for (let level = Math.max(...levels); level >= 1; level--) {
    for (let start = 0; start < order.length; ) {
      if (levels[order[start]] < level) {
        start++;
        continue;
      }
      let end = start;
      while (end < order.length && levels[order[end]] >= level) end++;
      order.splice(start, end - start, ...order.slice(start, end).reverse());
      start = end;
    }
  }
  return order.map((index) => glyphs[index]).join("");
}

// Joining forms for Arabic (the library's own shaper picks initial, medial,
// final and isolated glyphs); other scripts pass unchanged.
function shaped(text: string): string {
  const clean = text.replace(IGNORED, "").replace(/\t/g, "    ");
  return /[\u0600-\u06ff]/u.test(clean) ? processArabic(clean) : clean;
}

// Puts the Unicode layer on one document: its text calls draw each character
// with the font that has it, and measuring and wrapping count the same glyphs.
// Text in another font (the built-in ones) passes through untouched.
export function installUnicodeText(doc: jsPDF, hasFallback: boolean): void {
  const internal = doc.internal as unknown as Internal;
  // Joining is done here, before the visual reordering; the library's own pass
  // on every drawn string would join reordered letters into wrong ligatures.
  const topics = (doc.internal as unknown as { events: { getTopics(): Record<string, Record<string, [unknown, boolean]>> } }).events.getTopics();
  for (const [token, [callback]] of Object.entries(topics.preProcessText ?? {})) if (callback === processArabic) delete topics.preProcessText[token];
  const originalText = doc.text.bind(doc) as unknown as TextFn;
  const originalUnitWidth = doc.getStringUnitWidth.bind(doc) as unknown as UnitWidthFn;
  const originalSplit = doc.splitTextToSize.bind(doc) as unknown as (text: string, maxWidth: number, options?: object) => string[];
  const widths = new Map<string, number>();

  const active = () => {
    const font = doc.getFont() as unknown as PdfFont;
    return font.fontName === PDF_FONT || font.fontName === PDF_FALLBACK_FONT ? font : null;
  };
  const fonts = new Map<string, PdfFont>();
  const faceFont = (face: Face, style: string): PdfFont => {
    const key = face === "primary" ? style : "fallback";
    let font = fonts.get(key);
    if (!font) {
      font = face === "primary" ? internal.getFont(PDF_FONT, style) : internal.getFont(PDF_FALLBACK_FONT, "normal");
      fonts.set(key, font);
    }
    return font;
  };

  const faceOf = (char: string, style: string): Face | null => {
    const code = char.codePointAt(0) ?? 0;
    if (code >= 0x20 && code < 0x7f) return "primary";
    if (code > 0xffff) return null;
    if (faceFont("primary", style).metadata?.cmap.unicode.codeMap[code]) return "primary";
    if (hasFallback && faceFont("fallback", style).metadata?.cmap.unicode.codeMap[code]) return "fallback";
    return null;
  };

  const runsOf = (text: string, style: string): Run[] => {
    const runs: Run[] = [];
    for (const char of text) {
      const face = faceOf(char, style);
      const glyph = face ? char : char.codePointAt(0)! < 0x20 ? " " : MISSING_GLYPH;
      const use = face ?? "primary";
      const last = runs.at(-1);
      if (last?.face === use) last.text += glyph;
      else runs.push({ face: use, text: glyph });
    }
    return runs;
  };

  // Width in units of the font size, summed per character (no kerning is drawn).
  const unitWidth = (text: string, style: string): number => {
    let total = 0;
    for (const run of runsOf(text, style)) {
      const font = faceFont(run.face, style);
      for (const char of run.text) {
        const key = `${run.face}${style}${char}`;
        let width = widths.get(key);
        if (width === undefined) {
          width = originalUnitWidth(char, { font });
          widths.set(key, width);
        }
        total += width;
      }
    }
    return total;
  };

  const styleOf = (font: PdfFont) => (font.fontName === PDF_FONT ? font.fontStyle : "normal");

  const wrap = (text: string, maxWidth: number, fontSize: number, style: string): string[] => {
    const limit = (maxWidth * internal.scaleFactor) / fontSize;
    const lines: string[] = [];
    for (const paragraph of shaped(text).split(LINE_BREAK)) lines.push(...wrapParagraph(paragraph, limit, (part) => unitWidth(part, style)));
    return lines;
  };

  const drawLine = (line: string, x: number, y: number, options: TextOptions, font: PdfFont) => {
    const style = styleOf(font);
    const visual = visualOrder(line);
    const runs = runsOf(visual, style);
    // Already in visual order: the library's own reordering stays off.
    const drawn = { ...options, isInputVisual: true, isOutputVisual: true, isInputRtl: false, isOutputRtl: false };
    if (runs.length <= 1 && (runs[0]?.face ?? "primary") === "primary") {
      originalText(runs[0]?.text ?? "", x, y, drawn);
      return;
    }
    const size = doc.getFontSize();
    const toWidth = (text: string) => (unitWidth(text, style) * size) / internal.scaleFactor;
    const { align, ...rest } = drawn;
    let left = x;
    if (align === "center") left -= toWidth(visual) / 2;
    else if (align === "right") left -= toWidth(visual);
    for (const run of runs) {
      doc.setFont(run.face === "primary" ? PDF_FONT : PDF_FALLBACK_FONT, run.face === "primary" ? style : "normal");
      originalText(run.text, left, y, rest);
      left += toWidth(run.text);
    }
    doc.setFont(font.fontName, font.fontStyle);
  };

  const patched = doc as unknown as {
    text: TextFn;
    getStringUnitWidth: UnitWidthFn;
    splitTextToSize: (text: string, maxWidth: number, options?: { fontSize?: number }) => string[];
  };

  patched.getStringUnitWidth = (text, options = {}) => {
    const font = options.font ?? active();
    if (!font || (font.fontName !== PDF_FONT && font.fontName !== PDF_FALLBACK_FONT)) return originalUnitWidth(text, options);
    return unitWidth(shaped(String(text)), styleOf(font));
  };

  patched.splitTextToSize = (text, maxWidth, options = {}) => {
    const font = active();
    if (!font) return originalSplit(text, maxWidth, options);
    const input = Array.isArray(text) ? text.join("\n") : String(text);
    return wrap(input, maxWidth, options.fontSize ?? doc.getFontSize(), styleOf(font));
  };

  patched.text = (text, x, y, options = {}) => {
    const font = active();
    if (!font) return originalText(text, x, y, options);
    const { maxWidth, ...rest } = options;
    const style = styleOf(font);
    const paragraphs = Array.isArray(text) ? text : [text];
    const lines = paragraphs.flatMap((item) =>
      maxWidth ? wrap(String(item), maxWidth, doc.getFontSize(), style) : shaped(String(item)).split(LINE_BREAK),
    );
    const lineHeight = (doc.getFontSize() * doc.getLineHeightFactor()) / internal.scaleFactor;
    lines.forEach((line, index) => drawLine(line, x, y + index * lineHeight, rest, font));
    return doc;
  };
}

// Greedy wrap at spaces; a token wider than the line (a URL, a path, a run of
// CJK) is broken between its characters, so nothing overflows its box.
export function wrapParagraph(paragraph: string, limit: number, width: (text: string) => number): string[] {
  const lines: string[] = [];
  let line = "";
  let lineWidth = 0;
  const flush = () => {
    lines.push(line.trimEnd());
    line = "";
    lineWidth = 0;
  };
  for (const token of paragraph.match(/\s+|\S+/gu) ?? []) {
    const tokenWidth = width(token);
    if (/^\s/u.test(token)) {
      if (line !== "") {
        line += token;
        lineWidth += tokenWidth;
      }
      continue;
    }
    if (lineWidth + tokenWidth <= limit || (line === "" && tokenWidth <= limit)) {
      line += token;
      lineWidth += tokenWidth;
      continue;
    }
    if (line.trim() !== "" && tokenWidth <= limit) {
      flush();
      line = token;
      lineWidth = tokenWidth;
      continue;
    }
    // Too wide for any line: fill what is left of this one, then whole lines.
    for (const char of token) {
      const charWidth = width(char);
      if (lineWidth + charWidth > limit && line.trim() !== "") flush();
      line += char;
      lineWidth += charWidth;
    }
  }
  if (line !== "" || lines.length === 0) lines.push(line.trimEnd());
  return lines;
}
