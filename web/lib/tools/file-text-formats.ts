// CSV, JSON and XML files of an exact size that stay valid documents.
import { ByteWriter, type Pacer, randomPrintable, sized, type SizedBlob, spaces } from "./file-bytes";
import { EXAMPLE_DOMAIN, qaWord, type Random, RANDOM_TEXT_MAX, RECORD_LIMIT, textOf, type TextKind, writerBlob, xmlEscape } from "./file-text";

const RANDOM_KEY_LIMIT = 500_000;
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
export async function csvFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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
export async function jsonFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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

export async function xmlFile(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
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
