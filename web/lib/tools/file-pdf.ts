// PDF files of an exact size: laid-out text, padded inside the file.
import { type Bytes, bytesBlob, type Pacer, sized, type SizedBlob, zeros } from "./file-bytes";
import { type Random, textOf, type TextKind } from "./file-text";

// More text makes pages, not size: beyond this much the file is padding, and
// laying out more would hold the page up for seconds.
export const PDF_TEXT_MAX = 100_000;
const PDF_PIECE = 4_000;

const PDF_TEXT_MIN = 2_000;

// The text budget is in UTF-8 bytes, so scripts of several bytes a character
// fit the size as well as ASCII. A file still too big (the embedded font) is
// laid out again with less text, down to the minimum; then it is the
// smallest this format can be.
export async function pdfFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  let budget = Math.min(PDF_TEXT_MAX, Math.max(PDF_TEXT_MIN, Math.floor(0.6 * size)));
  const text = await textOf(kind, budget, random, pacer);
  for (;;) {
    const bytes = await pdfBytes(cutToBytes(text, budget), pacer);
    if (bytes.length <= size) return padPdf(bytes, size);
    if (budget === PDF_TEXT_MIN) return bytesBlob(bytes);
    budget = Math.max(PDF_TEXT_MIN, Math.floor(budget / 2));
  }
}

function cutToBytes(text: string, budget: number): string {
  const bytes = new TextEncoder().encode(text);
  if (bytes.length <= budget) return text;
  let end = budget;
  while (end > 0 && (bytes[end] & 0xc0) === 0x80) end--;
  return new TextDecoder().decode(bytes.subarray(0, end));
}

async function pdfBytes(text: string, pacer: Pacer): Promise<Bytes> {
  const { createPdfDocument, FONT } = await import("@/lib/pdf");
  const doc = await createPdfDocument(text);
  doc.setFont(FONT, "normal");
  doc.setFontSize(10);
  let y = 40;
  for (const piece of pdfPieces(text)) {
    for (const line of doc.splitTextToSize(piece, 515.28) as string[]) {
      if (y > 801.89) {
        doc.addPage();
        y = 40;
      }
      doc.text(line, 40, y);
      y += 14;
    }
    await pacer.tick();
  }
  return new Uint8Array(doc.output("arraybuffer"));
}

const ascii = new TextEncoder();
const latin1 = (bytes: Bytes) => String.fromCharCode(...bytes);

// Pads a finished PDF to exactly `size` bytes inside the file: an unused
// stream object of zeros before the cross-reference table, which gets an
// entry for it, so readers find nothing to repair. A gap too small for an
// object is filled with line feeds before the table.
export function padPdf(bytes: Bytes, size: number): SizedBlob {
  const gap = size - bytes.length;
  if (gap <= 0) return bytesBlob(bytes);
  const tail = latin1(bytes.subarray(Math.max(0, bytes.length - 64)));
  const startxref = /startxref\s+(\d+)\s+%%EOF\s*$/.exec(tail);
  if (!startxref) throw new Error("Couldn't pad the PDF: no cross-reference table found");
  const xrefAt = Number(startxref[1]);
  const table = latin1(bytes.subarray(xrefAt));
  const head = /^xref\n0 (\d+)\n/.exec(table);
  if (!head) throw new Error("Couldn't pad the PDF: the cross-reference table has an unknown form");
  const count = Number(head[1]);
  const entries = table.slice(head[0].length, head[0].length + 20 * count);
  const trailer = table.slice(head[0].length + 20 * count, table.lastIndexOf("startxref"));
  const body = bytes.subarray(0, xrefAt);

  const closing = (padding: number) => {
    const newTrailer = trailer.replace(`/Size ${count}`, `/Size ${count + 1}`);
    const xref = `xref\n0 ${count + 1}\n${entries}${String(xrefAt).padStart(10, "0")} 00000 n \n${newTrailer}`;
    return `${xref}startxref\n${xrefAt + padding}\n%%EOF`;
  };
  const objectFor = (length: number) => [`${count} 0 obj\n<</Length ${length}>>\nstream\n`, "\nendstream\nendobj\n"] as const;
  // The length's digits count too: try the lengths that give the size.
  for (let length = gap; length >= 0; length--) {
    const [open, close] = objectFor(length);
    const padding = open.length + length + close.length;
    const end = closing(padding);
    if (xrefAt + padding + end.length === size) {
      return sized(new Blob([body, ascii.encode(open), zeros(length), ascii.encode(close + end)]), size);
    }
    if (xrefAt + padding + end.length < size - 8) break;
  }
  const unchanged = table.slice(0, table.lastIndexOf("startxref"));
  for (let feeds = gap; feeds > 0; feeds--) {
    const end = `${unchanged}startxref\n${xrefAt + feeds}\n%%EOF`;
    if (xrefAt + feeds + end.length === size) return sized(new Blob([body, "\n".repeat(feeds), end]), size);
  }
  return bytesBlob(bytes);
}

// Lines of the text, long ones split at a space near the piece length, so
// each layout call stays short.
function pdfPieces(text: string): string[] {
  const pieces: string[] = [];
  for (const line of text.split("\n")) {
    let rest = line;
    while (rest.length > PDF_PIECE) {
      const space = rest.lastIndexOf(" ", PDF_PIECE);
      const cut = space > PDF_PIECE / 2 ? space : PDF_PIECE;
      pieces.push(rest.slice(0, cut));
      rest = rest.slice(cut).trimStart();
    }
    pieces.push(rest);
  }
  return pieces;
}
