import type { jsPDF } from "jspdf";
import { PAGE_HEIGHT } from "../constants";

export interface DrawnText {
  text: string;
  x: number;
  // Baseline measured from the top of the page, as the kit measures it.
  y: number;
}

const TEXT_OP = /(-?[\d.]+) (-?[\d.]+) Td\n\(((?:\\.|[^\\)])*)\) Tj/g;

const unescape = (text: string) => text.replace(/\\(.)/g, "$1");

// Reads back the text runs of each page (index 0 is page 1) from the
// document's uncompressed content streams.
export function readPageTexts(doc: jsPDF): DrawnText[][] {
  const pages = (doc.internal as unknown as { pages: (string[] | undefined)[] }).pages;
  return pages.slice(1).map((ops) => {
    const stream = (ops ?? []).join("\n");
    return [...stream.matchAll(TEXT_OP)].map((match) => ({
      text: unescape(match[3]),
      x: Number(match[1]),
      y: PAGE_HEIGHT - Number(match[2]),
    }));
  });
}
