import { blobOfBytes, type Bytes, sized, type SizedBlob, ByteWriter, bytesOf, fillBytes, Pacer, randomBytes, randomPrintable, repeatedBytes, repeatInto, spaces, utf8Length, zeros } from "./file-bytes";
import { buildPackage, jszip, packageOverhead, streamedFor, type PackagePart } from "./file-packages";

export const FILE_TYPES = [
  { id: "txt", label: "TXT", extension: "txt", mime: "text/plain" },
  { id: "csv", label: "CSV", extension: "csv", mime: "text/csv" },
  { id: "json", label: "JSON", extension: "json", mime: "application/json" },
  { id: "xml", label: "XML", extension: "xml", mime: "application/xml" },
  { id: "pdf", label: "PDF", extension: "pdf", mime: "application/pdf" },
  { id: "docx", label: "DOCX", extension: "docx", mime: "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
  { id: "xlsx", label: "XLSX", extension: "xlsx", mime: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
  { id: "zip", label: "ZIP", extension: "zip", mime: "application/zip" },
  { id: "png", label: "PNG", extension: "png", mime: "image/png" },
  { id: "jpg", label: "JPG", extension: "jpg", mime: "image/jpeg" },
] as const;

export type FileTypeId = (typeof FILE_TYPES)[number]["id"];

export const CONTENT_TYPES = [
  { id: "structured", label: "Structured sample data", description: "Realistic, valid sample records" },
  { id: "random", label: "Random content", description: "Random bytes/characters, no structure" },
  { id: "empty", label: "Empty file", description: "Always 0 bytes, ignores size" },
  { id: "unicode", label: "Unicode content", description: "Multi-script and emoji text" },
  { id: "special", label: "Special characters", description: "Symbols, quotes, control sequences" },
  { id: "corrupted", label: "Corrupted file", description: "Valid file with bytes deliberately damaged" },
] as const;

export type ContentTypeId = (typeof CONTENT_TYPES)[number]["id"];

export const SIZE_PRESETS = [
  { label: "1 KB", bytes: 1_024 },
  { label: "10 KB", bytes: 10_240 },
  { label: "100 KB", bytes: 102_400 },
  { label: "1 MB", bytes: 1_048_576 },
  { label: "5 MB", bytes: 5_242_880 },
  { label: "10 MB", bytes: 10_485_760 },
] as const;

export const SIZE_UNITS = { KB: 1_024, MB: 1_048_576 } as const;
export type SizeUnit = keyof typeof SIZE_UNITS;

export const MAX_FILE_BYTES = 209_715_200;

export const fileTypeById = (id: FileTypeId) => FILE_TYPES.find((type) => type.id === id) ?? FILE_TYPES[0];
export const contentTypeById = (id: ContentTypeId) => CONTENT_TYPES.find((type) => type.id === id) ?? CONTENT_TYPES[0];

export function formatSize(bytes: number): string {
  if (bytes < 1_024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${(bytes / 1_024).toFixed(1)} KB`;
  return `${(bytes / 1_048_576).toFixed(2)} MB`;
}

// NaN for an amount that is no number.
export function customBytes(amount: string, unit: SizeUnit): number {
  const number = amount.trim() === "" ? Number.NaN : Number(amount);
  return Math.round(number * SIZE_UNITS[unit]);
}

export const MAX_SIZE_ERROR = `Max size is ${formatSize(MAX_FILE_BYTES)}.`;
export const MAX_LIMIT_ERROR = `Max limit is ${formatSize(MAX_FILE_BYTES)}.`;
export const SIZE_NOT_A_NUMBER_ERROR = "Enter a file size of 0 or more.";

// Null when the size can be generated.
export function sizeError(bytes: number): string | null {
  if (!Number.isFinite(bytes) || bytes < 0) return SIZE_NOT_A_NUMBER_ERROR;
  if (bytes > MAX_FILE_BYTES) return MAX_SIZE_ERROR;
  return null;
}

export function sizeLabel(bytes: number): string {
  const label = SIZE_PRESETS.find((preset) => preset.bytes === bytes)?.label ?? formatSize(bytes);
  return label.toLowerCase().replace(" ", "");
}

export function automaticFileName(type: FileTypeId, content: ContentTypeId, bytes: number): string {
  const { extension } = fileTypeById(type);
  if (content === "empty") return `empty.${extension}`;
  return `${type}_${sizeLabel(bytes)}.${extension}`;
}

export interface GeneratedFile {
  blob: Blob;
  filename: string;
  fileType: FileTypeId;
  contentType: ContentTypeId;
  sizeBytes: number;
  generatedAt: Date;
  note: string | null;
}

// Pictures need a canvas, which only the page has; tests in Node pass none.
export type ImageRenderer = (type: "png" | "jpg", content: TextKind, maxBytes: number, pacer: Pacer) => Promise<Bytes>;

export interface FileRequest {
  type: FileTypeId;
  content: ContentTypeId;
  size: number;
  filename?: string;
}

export interface GeneratorDeps {
  renderImage?: ImageRenderer;
  random?: () => number;
  now?: () => Date;
}

// ---- Text samples --------------------------------------------------------

export const QA_WORDS = [
  "quality", "assurance", "test", "case", "execution", "defect", "regression", "validation", "boundary", "upload",
  "payload", "session", "request", "response", "status", "module", "feature", "release", "build", "pipeline",
  "coverage", "assertion", "fixture", "scenario",
] as const;

export const UNICODE_LINE = "こんにちは世界 • Привет мир • مرحبا بالعالم • 你好世界 • héllo wörld • 🚀🔥✅❌🧪📦\n";

export const SPECIAL_TEXT = [
  "!@#$%^&*()_+-=[]{}|;:'\",.<>/?~`",
  "SELECT * FROM users WHERE '1'='1'; -- DROP TABLE users;",
  "<script>alert('xss')</script>\tTAB\\ESCAPE",
  "",
].join("\n");

// A reserved domain, so no generated address can reach anyone.
export const EXAMPLE_DOMAIN = "example.com";

type Random = () => number;

const qaWord = (random: Random) => QA_WORDS[Math.floor(random() * QA_WORDS.length)];

export function structuredText(random: Random): string {
  const sentences: string[] = [];
  for (let i = 0; i < 40; i++) {
    const length = 6 + Math.floor(random() * 7);
    const words = Array.from({ length }, () => qaWord(random) as string).join(" ");
    sentences.push(`${words.charAt(0).toUpperCase()}${words.slice(1)}.`);
  }
  return `${sentences.join(" ")}\n\n`;
}

// What a text is built from: empty and corrupted files start from structured text.
export type TextKind = "structured" | "random" | "unicode" | "special";

export const textKindOf = (content: ContentTypeId): TextKind =>
  content === "random" || content === "unicode" || content === "special" ? content : "structured";

function sampleOf(kind: TextKind, random: Random): string {
  if (kind === "unicode") return UNICODE_LINE;
  if (kind === "special") return SPECIAL_TEXT;
  return structuredText(random);
}

export const RANDOM_TEXT_MAX = 2_000_000;

// The text source as a string, for formats that hold modest amounts of text.
export async function textOf(kind: TextKind, chars: number, random: Random, pacer: Pacer): Promise<string> {
  if (chars <= 0) return "";
  if (kind === "random") return new TextDecoder().decode(await randomPrintable(Math.min(chars, RANDOM_TEXT_MAX), pacer));
  const sample = sampleOf(kind, random);
  return sample.repeat(Math.ceil(chars / sample.length)).slice(0, chars);
}

// The source's non-empty lines for up to `chars` characters, without
// building the whole text (a docx near 200 MiB asks for 160 million).
export async function textLines(kind: TextKind, chars: number, maxLines: number, random: Random, pacer: Pacer): Promise<string[]> {
  if (kind === "random") {
    const text = await textOf(kind, chars, random, pacer);
    return text === "" ? [] : [text].slice(0, maxLines);
  }
  const sample = sampleOf(kind, random).split("\n");
  // Every sample ends with a line break, so its last piece is empty.
  const lines = sample.slice(0, -1);
  const out: string[] = [];
  let used = 0;
  for (let i = 0; used < chars && out.length < maxLines; i = (i + 1) % lines.length) {
    const line = lines[i].slice(0, chars - used);
    if (line !== "") out.push(line);
    used += lines[i].length + 1;
    await pacer.tick();
  }
  return out;
}

// Exactly `size` bytes of the source text: cut at a whole character, or padded with spaces.
async function exactTextBlob(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  if (kind === "random") {
    const text = await randomPrintable(Math.min(size, RANDOM_TEXT_MAX), pacer);
    return sized(new Blob([await blobOfBytes(text, pacer), spaces(size - text.length)]), size);
  }
  return sized(await repeatedBytes(new TextEncoder().encode(sampleOf(kind, random)), size, pacer), Math.max(0, size));
}

// The same bytes as one array, for what goes inside an archive.
async function exactTextBytes(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<Bytes> {
  const bytes = new Uint8Array(size);
  if (kind === "random") {
    const text = await randomPrintable(Math.min(size, RANDOM_TEXT_MAX), pacer);
    bytes.set(text);
    await fillBytes(bytes, 0x20, text.length, size, pacer);
    return bytes;
  }
  await repeatInto(bytes, new TextEncoder().encode(sampleOf(kind, random)), size, pacer);
  return bytes;
}

async function writerBlob(writer: ByteWriter, size: number, pacer: Pacer): Promise<SizedBlob> {
  return sized(new Blob([await writer.toBlob(pacer), spaces(size - writer.length)]), Math.max(size, writer.length));
}

// ---- Text formats --------------------------------------------------------

const RECORD_LIMIT = 200_000;
const RANDOM_KEY_LIMIT = 500_000;

const xmlEscape = (text: string) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
const twoDigits = (n: number) => String(n).padStart(2, "0");

const CSV_HEADERS: Record<TextKind, string> = {
  structured: "id,email,tag,amount,date",
  random: "id,email,tag,amount,date",
  special: "id,name,quote,multiline,tab",
  unicode: "id,name_a,name_b,note,name_c",
};

function csvRow(kind: TextKind, n: number, random: Random): string {
  if (kind === "special") return `${n},"Smith, John","Quote ""inside"" text","Line\nbreak","Tab\tchar"\n`;
  if (kind === "unicode") return `${n},"José García","王芳","🙂 emoji","Müller"\n`;
  const amount = (Math.floor(random() * 100_001) / 100).toFixed(2);
  return `${n},user${n}@${EXAMPLE_DOMAIN},${qaWord(random)},${amount},2024-01-${twoDigits(1 + (n % 28))}\n`;
}

// CSV rows run to the size and the last one is cut there, as a truncated export would be.
async function csvFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const writer = new ByteWriter(size);
  writer.writeUpTo(`${CSV_HEADERS[kind]}\n`);
  if (kind === "random") {
    writer.writeBytes(await randomPrintable(Math.min(writer.remaining, RANDOM_TEXT_MAX), pacer));
    return writerBlob(writer, size, pacer);
  }
  for (let n = 1; n <= RECORD_LIMIT && writer.remaining > 0; n++) {
    writer.writeUpTo(csvRow(kind, n, random));
    await pacer.tick();
  }
  return writerBlob(writer, size, pacer);
}

const SPECIAL_NOTE = 'Quote " backslash \\ line\nbreak and\ttab';

function jsonRecord(kind: TextKind, n: number): object {
  if (kind === "special") return { id: n, note: SPECIAL_NOTE, sql: "'; DROP TABLE users; --" };
  if (kind === "unicode") return { id: n, name: "José García", city: "北京", emoji: "🚀✅", note: "Héllo Wörld" };
  return { id: n, name: `user${n}`, email: `user${n}@${EXAMPLE_DOMAIN}`, active: n % 2 === 0, createdAt: "2024-01-01T00:00:00Z" };
}

const indented = (value: unknown) => JSON.stringify(value, null, 2).replaceAll("\n", "\n  ");

// Entries are added while the closed document still fits, so the file stays
// valid JSON; the rest of the size is white space after it.
async function jsonFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const writer = new ByteWriter(size);
  const object = kind === "random";
  const [open, close] = object ? ["{", "}"] : ["[", "]"];
  const limit = object ? RANDOM_KEY_LIMIT : RECORD_LIMIT;
  let count = 0;
  if (writer.tryWrite(open, 1)) {
    for (; count < limit; count++) {
      const entry = object
        ? `"k${count}": ${JSON.stringify(random() < 0.5 ? qaWord(random) : Math.floor(random() * 100_001))}`
        : indented(jsonRecord(kind, count + 1));
      const closing = 1 + close.length;
      if (!writer.tryWrite(`${count === 0 ? "" : ","}\n  ${entry}`, closing)) break;
      await pacer.tick();
    }
    writer.tryWrite(count === 0 ? close : `\n${close}`);
  } else {
    writer.writeUpTo(open);
  }
  return writerBlob(writer, size, pacer);
}

const XML_VALUES: Record<Exclude<TextKind, "random">, (n: number) => string> = {
  structured: (n) => `Sample record ${n}`,
  special: () => "Quote &quot; ampersand &amp; and &lt;tag&gt;",
  unicode: () => "José 北京 🚀 Héllo",
};

const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n';

async function xmlFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const writer = new ByteWriter(size);
  if (kind === "random") {
    const [open, close] = ["<root>\n", "\n</root>"];
    if (!writer.tryWrite(open, close.length)) {
      writer.writeUpTo(open);
      return writerBlob(writer, size, pacer);
    }
    writer.writeBytes(await randomPrintable(Math.min(writer.remaining - close.length, RANDOM_TEXT_MAX), pacer));
    const padding = writer.remaining - close.length;
    const head = await writer.toBlob(pacer);
    return sized(new Blob([head, spaces(padding), close]), size);
  }
  const [open, close] = [`${XML_DECLARATION}<records>\n`, "</records>\n"];
  if (!writer.tryWrite(open, close.length)) {
    writer.writeUpTo(open);
    return writerBlob(writer, size, pacer);
  }
  const value = XML_VALUES[kind];
  for (let n = 1; n <= RECORD_LIMIT; n++) {
    if (!writer.tryWrite(`  <record id="${n}"><value>${xmlEscape(value(n))}</value></record>\n`, close.length)) break;
    await pacer.tick();
  }
  writer.tryWrite(close);
  return writerBlob(writer, size, pacer);
}

// ---- PDF -----------------------------------------------------------------

// More text makes pages, not size: beyond this much the file is padding, and
// laying out more would hold the page up for seconds.
export const PDF_TEXT_MAX = 100_000;
const PDF_PIECE = 4_000;

const PDF_TEXT_MIN = 2_000;

// The text budget is in UTF-8 bytes, so scripts of several bytes a character
// fit the size as well as ASCII. A file still too big (the embedded font) is
// laid out again with less text, down to the minimum; then it is the
// smallest this format can be.
async function pdfFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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

// ---- Office packages and ZIP ---------------------------------------------

const W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const S_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
const OFFICE_DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';

const contentTypes = (overrides: readonly [string, string][]) =>
  `${XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
  '<Default Extension="xml" ContentType="application/xml"/>' +
  overrides.map(([part, type]) => `<Override PartName="${part}" ContentType="${type}"/>`).join("") +
  "</Types>";

const relationships = (rels: readonly [string, string, string][]) =>
  `${XML_HEAD}<Relationships xmlns="${PKG_REL_NS}">` +
  rels.map(([id, type, target]) => `<Relationship Id="${id}" Type="${type}" Target="${target}"/>`).join("") +
  "</Relationships>";

const DOCX_PARTS: PackagePart[] = [
  {
    name: "[Content_Types].xml",
    data: contentTypes([["/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"]]),
  },
  { name: "_rels/.rels", data: relationships([["rId1", OFFICE_DOCUMENT, "word/document.xml"]]) },
];

const XLSX_PARTS: PackagePart[] = [
  {
    name: "[Content_Types].xml",
    data: contentTypes([
      ["/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"],
      ["/xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"],
    ]),
  },
  { name: "_rels/.rels", data: relationships([["rId1", OFFICE_DOCUMENT, "xl/workbook.xml"]]) },
  {
    name: "xl/workbook.xml",
    data: `${XML_HEAD}<workbook xmlns="${S_NS}" xmlns:r="${R_NS}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  },
  {
    name: "xl/_rels/workbook.xml.rels",
    data: relationships([["rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet", "worksheets/sheet1.xml"]]),
  },
];

const DOCX_LINE_LIMIT = 20_000;

const paragraph = (text: string) => `<w:p><w:r><w:t xml:space="preserve">${xmlEscape(text)}</w:t></w:r></w:p>`;

// The longest start of the line whose paragraph fits in `room` bytes.
function cutParagraph(line: string, room: number): string | null {
  let keep = Math.min(line.length, room);
  while (keep > 0) {
    if (keep < line.length && /[\uD800-\uDBFF]/.test(line[keep - 1])) keep--;
    const over = utf8Length(paragraph(line.slice(0, keep))) - room;
    if (over <= 0) return line.slice(0, keep);
    keep -= Math.max(1, Math.ceil(over / 3));
  }
  return null;
}

// The part that carries the content is written to fill the package to the
// size exactly: white space inside its root element takes what the content
// leaves, so the archive and its XML stay valid at every size.
async function packageBlob(
  fixed: readonly PackagePart[],
  mainName: string,
  size: number,
  pacer: Pacer,
  fill: (writer: ByteWriter, closing: string) => Promise<void>,
  [open, close]: readonly [string, string],
): Promise<SizedBlob> {
  const fixedBytes = fixed.reduce((total, part) => total + utf8Length(part.data as string), 0);
  const streamed = streamedFor(size);
  const budget = size - (await packageOverhead([...fixed.map((part) => part.name), mainName], streamed)) - fixedBytes;
  const writer = new ByteWriter(Math.max(budget, 0));
  if (!writer.tryWrite(open, close.length)) return buildPackage([...fixed, { name: mainName, data: open + close }], pacer, streamed);
  await fill(writer, close);
  const main = new Uint8Array(budget);
  await writer.copyInto(main, pacer);
  const closeAt = budget - utf8Length(close);
  await fillBytes(main, 0x20, writer.length, closeAt, pacer);
  new TextEncoder().encodeInto(close, main.subarray(closeAt));
  return buildPackage([...fixed, { name: mainName, data: main }], pacer, streamed);
}

async function docxFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const lines = await textLines(kind, Math.max(1_000, Math.floor(0.8 * size)), DOCX_LINE_LIMIT, random, pacer);
  const open = `${XML_HEAD}<w:document xmlns:w="${W_NS}"><w:body>`;
  const close = "</w:body></w:document>";
  return packageBlob(
    DOCX_PARTS,
    "word/document.xml",
    size,
    pacer,
    async (writer, closing) => {
      const empty = lines.length === 0;
      for (const line of empty ? ["Sample document content."] : lines) {
        if (!writer.tryWrite(paragraph(line), closing.length)) {
          const start = cutParagraph(line, writer.remaining - closing.length);
          if (start !== null) writer.tryWrite(paragraph(start), closing.length);
          break;
        }
        await pacer.tick();
      }
    },
    [open, close],
  );
}

const XLSX_HEADER = ["id", "name", "email", "amount", "note"];

function xlsxValues(kind: TextKind, n: number, random: Random): string[] {
  if (kind === "special") return [String(n), 'Quote "value"', "a,b,c", "1,000.50", "Tab\tchar"];
  if (kind === "unicode") return [String(n), "José García", "北京", "🚀✅", "Héllo"];
  return [String(n), `user${n}`, `user${n}@${EXAMPLE_DOMAIN}`, (1.5 * n).toFixed(2), qaWord(random)];
}

const columnLetter = (index: number) => String.fromCharCode(65 + index);

const sheetRow = (values: readonly string[], row: number) =>
  `<row r="${row}">${values
    .map((value, i) => `<c r="${columnLetter(i)}${row}" t="inlineStr"><is><t xml:space="preserve">${xmlEscape(value)}</t></is></c>`)
    .join("")}</row>`;

// Rows go in while the written sheet still fits the size.
async function xlsxFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const open = `${XML_HEAD}<worksheet xmlns="${S_NS}"><sheetData>`;
  const close = "</sheetData></worksheet>";
  return packageBlob(
    XLSX_PARTS,
    "xl/worksheets/sheet1.xml",
    size,
    pacer,
    async (writer, closing) => {
      if (!writer.tryWrite(sheetRow(XLSX_HEADER, 1), closing.length)) return;
      for (let n = 1; n < RECORD_LIMIT; n++) {
        if (!writer.tryWrite(sheetRow(xlsxValues(kind, n, random), n + 1), closing.length)) break;
        await pacer.tick();
      }
    },
    [open, close],
  );
}

// One stored file whose text takes what the archive's own records leave.
async function zipFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const streamed = streamedFor(size);
  const budget = Math.max(0, size - (await packageOverhead(["content.txt"], streamed)));
  const content = await exactTextBytes(kind, budget, random, pacer);
  return buildPackage([{ name: "content.txt", data: content }], pacer, streamed);
}

// ---- Generating ----------------------------------------------------------

// Loading the PDF and ZIP libraries takes a moment of the page's thread;
// done when the tool opens, it is not part of the first generation.
export async function preloadFileLibraries(): Promise<void> {
  await Promise.all([import("@/lib/pdf"), jszip()]);
}

export const shrinkNote = (bytes: number) => `Could not shrink below ${formatSize(bytes)} for this format. Showing the smallest achievable file.`;
export const CORRUPTED_NOTE = "Bytes were deliberately damaged after generation. The file is intentionally invalid.";

const BINARY_TYPES: ReadonlySet<FileTypeId> = new Set(["pdf", "docx", "xlsx", "zip", "png", "jpg"]);

const bytesBlob = (bytes: Bytes) => sized(new Blob([bytes]), bytes.length);

async function buildBytes(type: FileTypeId, kind: TextKind, size: number, deps: GeneratorDeps, pacer: Pacer): Promise<SizedBlob> {
  const random = deps.random ?? Math.random;
  switch (type) {
    case "txt":
      return exactTextBlob(kind, size, random, pacer);
    case "csv":
      return csvFile(kind, size, random, pacer);
    case "json":
      return jsonFile(kind, size, random, pacer);
    case "xml":
      return xmlFile(kind, size, random, pacer);
    case "pdf":
      return pdfFile(kind, size, random, pacer);
    case "docx":
      return docxFile(kind, size, random, pacer);
    case "xlsx":
      return xlsxFile(kind, size, random, pacer);
    case "zip":
      return zipFile(kind, size, random, pacer);
    case "png":
    case "jpg": {
      if (!deps.renderImage) throw new Error("Canvas 2D context unavailable");
      return bytesBlob(await deps.renderImage(type, kind, size, pacer));
    }
  }
}

// Inverts bytes after the first 32 (all of them in a file of 32 bytes or
// fewer). Positions come from 16-bit random numbers, so only the head of a
// big file can be hit, and only that head is read and rewritten.
export async function corruptBlob({ blob, size: length }: SizedBlob, pacer: Pacer): Promise<SizedBlob> {
  if (length <= 32) {
    const bytes = await bytesOf(blob);
    for (let i = 0; i < bytes.length; i++) bytes[i] ^= 0xff;
    return sized(new Blob([bytes]), length);
  }
  const span = length - 32;
  const head = await bytesOf(blob.slice(0, Math.min(length, 32 + 65_536)));
  let hits = Math.max(8, Math.floor(span * 0.08));
  while (hits > 0) {
    const batch = Math.min(hits, 32_768);
    const random = await randomBytes(batch * 2, pacer);
    for (let i = 0; i < batch; i++) head[32 + (((random[2 * i] << 8) | random[2 * i + 1]) % span)] ^= 0xff;
    hits -= batch;
    await pacer.tick();
  }
  return sized(new Blob([head, blob.slice(head.length)]), length);
}

export async function generateFile(request: FileRequest, deps: GeneratorDeps = {}): Promise<GeneratedFile> {
  const { type, content, size } = request;
  const fileType = fileTypeById(type);
  const filename = request.filename?.trim() || automaticFileName(type, content, size);
  const generatedAt = deps.now?.() ?? new Date();
  const made = (built: SizedBlob, note: string | null): GeneratedFile => ({
    blob: new Blob([built.blob], { type: fileType.mime }),
    filename,
    fileType: type,
    contentType: content,
    sizeBytes: built.size,
    generatedAt,
    note,
  });
  if (content === "empty") return made(sized(new Blob([]), 0), null);

  const pacer = new Pacer();
  let built = await buildBytes(type, textKindOf(content), size, deps, pacer);
  let note: string | null = null;
  if (BINARY_TYPES.has(type) && size > 0) {
    // PDFs come padded inside the file.
    if (built.size < size && type !== "pdf") built = sized(new Blob([built.blob, zeros(size - built.size)]), size);
    else if (built.size > size) note = shrinkNote(built.size);
  }
  if (content === "corrupted") {
    built = await corruptBlob(built, pacer);
    note ??= CORRUPTED_NOTE;
  }
  return made(built, note);
}

// ---- Boundary set and upload kit -----------------------------------------

export type BoundaryResult = { ok: true; files: GeneratedFile[] } | { ok: false; error: string } | null;

export function boundarySizes(limit: number): [number, number, number] {
  const d = Math.max(51_200, Math.round(0.02 * limit));
  return [Math.max(1, limit - d), limit, limit + d];
}

// Null when the limit is no positive number (nothing to do).
export function boundaryLimit(amount: string, unit: SizeUnit): number | null {
  const limit = customBytes(amount, unit);
  return Number.isFinite(limit) && limit > 0 ? limit : null;
}

export async function generateBoundarySet(type: FileTypeId, content: ContentTypeId, limit: number, deps: GeneratorDeps = {}): Promise<GeneratedFile[]> {
  if (limit > MAX_FILE_BYTES) throw new Error(MAX_LIMIT_ERROR);
  const { extension } = fileTypeById(type);
  const used = content === "empty" ? "structured" : content;
  const [below, exact, above] = boundarySizes(limit);
  const files: GeneratedFile[] = [];
  for (const [name, size] of [["below-limit", below], ["exact-limit", exact], ["above-limit", above]] as const) {
    files.push(await generateFile({ type, content: used, size, filename: `${name}.${extension}` }, deps));
  }
  return files;
}

export const UPLOAD_KIT: readonly (FileRequest & { filename: string })[] = [
  { filename: "empty.txt", type: "txt", content: "empty", size: 0 },
  { filename: "large.pdf", type: "pdf", content: "structured", size: 5_242_880 },
  { filename: "corrupted.jpg", type: "jpg", content: "corrupted", size: 204_800 },
  { filename: "unicode.json", type: "json", content: "unicode", size: 10_240 },
  { filename: "specialchars.txt", type: "txt", content: "special", size: 5_120 },
  { filename: "1mb.zip", type: "zip", content: "random", size: 1_048_576 },
  { filename: "5mb.zip", type: "zip", content: "random", size: 5_242_880 },
  { filename: "10mb.zip", type: "zip", content: "random", size: 10_485_760 },
];

export const UPLOAD_KIT_NAME = "tevarion-upload-test-kit.zip";
export const PACKAGING_TEXT = "Packaging kit...";
export const kitProgressText = (name: string) => `Generating ${name}...`;

export async function generateUploadKit(onProgress: (text: string) => void, deps: GeneratorDeps = {}): Promise<Blob> {
  const parts: PackagePart[] = [];
  for (const item of UPLOAD_KIT) {
    onProgress(kitProgressText(item.filename));
    const file = await generateFile(item, deps);
    parts.push({ name: item.filename, data: await bytesOf(file.blob) });
  }
  onProgress(PACKAGING_TEXT);
  const archive = await buildPackage(parts, new Pacer());
  return new Blob([archive.blob], { type: "application/zip" });
}
