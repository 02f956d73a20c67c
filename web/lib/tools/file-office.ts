// Word and Excel packages and plain ZIP archives of an exact size.
import { ByteWriter, fillBytes, type Pacer, type SizedBlob, utf8Length } from "./file-bytes";
import { buildPackage, packageOverhead, streamedFor, type PackagePart } from "./file-packages";
import { EXAMPLE_DOMAIN, exactTextBytes, qaWord, type Random, RECORD_LIMIT, textLines, type TextKind, xmlEscape } from "./file-text";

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

export async function docxFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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
export async function xlsxFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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
export async function zipFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  const streamed = streamedFor(size);
  const budget = Math.max(0, size - (await packageOverhead(["content.txt"], streamed)));
  const content = await exactTextBytes(kind, budget, random, pacer);
  return buildPackage([{ name: "content.txt", data: content }], pacer, streamed);
}
