import type { jsPDF } from "jspdf";
import { PAGE_HEIGHT } from "../constants";

export interface DrawnText {
  text: string;
  x: number;
  // Baseline measured from the top of the page, as the kit measures it.
  y: number;
}

interface EmbeddedFont {
  id: string;
  metadata?: { toUnicode: Record<number, number> };
}

const TEXT_OP = /\/(F\d+) [\d.]+ Tf\n(?:(?!ET\n)[^\n]*\n)*?(-?[\d.]+) (-?[\d.]+) Td\n<([0-9a-f]*)> Tj/g;

// Reads back the text runs of each page (index 0 is page 1) from the
// document's content streams before compression, glyph ids mapped back to text.
export function readPageTexts(doc: jsPDF): DrawnText[][] {
  const internal = doc.internal as unknown as { pages: (string[] | undefined)[]; getFont(family: string, style: string): EmbeddedFont };
  const fonts = new Map<string, EmbeddedFont>();
  for (const [family, styles] of Object.entries(doc.getFontList())) {
    for (const style of styles) {
      const font = internal.getFont(family, style);
      fonts.set(font.id, font);
    }
  }
  return internal.pages.slice(1).map((ops) => {
    const stream = (ops ?? []).join("\n");
    return [...stream.matchAll(TEXT_OP)].map((match) => {
      const toUnicode = fonts.get(match[1])?.metadata?.toUnicode ?? {};
      const glyphs = match[4].match(/.{4}/g) ?? [];
      return {
        text: glyphs.map((glyph) => String.fromCharCode(toUnicode[parseInt(glyph, 16)] ?? 0xfffd)).join(""),
        x: Number(match[2]),
        y: PAGE_HEIGHT - Number(match[3]),
      };
    });
  });
}
