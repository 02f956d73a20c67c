import { execFile, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, describe, expect, test } from "vitest";
import { formatFileSize } from "@/lib/format";
import { pdfFonts, qpdfCheck, readerText } from "@/lib/pdf/testing/readers";
import { Pacer } from "./file-bytes";
import {
  automaticFileName,
  boundaryLimit,
  boundarySizes,
  CORRUPTED_NOTE,
  corruptBlob,
  customBytes,
  generateBoundarySet,
  generateFile,
  sizeError,
  type ContentTypeId,
  type FileTypeId,
} from "./file-generator";
import { padPdf } from "./file-pdf";

const run = promisify(execFile);
const dir = mkdtempSync(join(tmpdir(), "file-generator-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const MB = 1_048_576;
const strictUtf8 = new TextDecoder("utf-8", { fatal: true });

async function saved(type: FileTypeId, content: ContentTypeId, size: number): Promise<{ path: string; bytes: Buffer; note: string | null }> {
  const file = await generateFile({ type, content, size });
  const bytes = Buffer.from(await file.blob.arrayBuffer());
  expect(file.sizeBytes).toBe(bytes.length);
  const path = join(dir, `${content}-${size}.${type}`);
  writeFileSync(path, bytes);
  return { path, bytes, note: file.note };
}

describe("sizes and names", () => {
  test.each([
    { type: "txt", content: "structured", bytes: 1_024, name: "txt_1kb.txt" },
    { type: "zip", content: "random", bytes: 10 * MB, name: "zip_10mb.zip" },
    { type: "json", content: "unicode", bytes: 2 * MB, name: "json_2.00mb.json" },
    { type: "csv", content: "special", bytes: 500, name: "csv_500b.csv" },
    { type: "xlsx", content: "corrupted", bytes: 1_536, name: "xlsx_1.5kb.xlsx" },
    { type: "pdf", content: "empty", bytes: 5 * MB, name: "empty.pdf" },
  ] as const)("$name", ({ type, content, bytes, name }) => {
    expect(automaticFileName(type, content, bytes)).toBe(name);
  });

  test.each([
    { amount: "201", unit: "MB", error: "Max size is 200.00 MB." },
    { amount: "200", unit: "MB", error: null },
    { amount: "0", unit: "KB", error: null },
    { amount: "-1", unit: "KB", error: "Enter a file size of 0 or more." },
    { amount: "", unit: "MB", error: "Enter a file size of 0 or more." },
  ] as const)("custom $amount $unit", ({ amount, unit, error }) => {
    expect(sizeError(customBytes(amount, unit))).toBe(error);
  });

  test("sizes read as bytes, KB and MB", () => {
    expect([500, 1_536, 2 * MB].map(formatFileSize)).toEqual(["500 B", "1.5 KB", "2.00 MB"]);
    expect(customBytes("1.5", "KB")).toBe(1_536);
  });
});

describe("text formats", () => {
  test.each([
    { type: "txt", content: "structured", size: 1_024 },
    { type: "txt", content: "random", size: 3 * MB },
    { type: "txt", content: "unicode", size: 1_001 },
    { type: "csv", content: "unicode", size: 10_241 },
    { type: "csv", content: "special", size: 10_240 },
  ] as const)("$type $content at $size bytes is exact and whole UTF-8", async ({ type, content, size }) => {
    const { bytes } = await saved(type, content, size);
    expect(bytes.length).toBe(size);
    const text = strictUtf8.decode(bytes);
    if (content === "random") expect(text.slice(2_000_000).trim()).toBe("");
    if (type === "csv") expect(text.split("\n")[0]).toBe(content === "special" ? "id,name,quote,multiline,tab" : "id,name_a,name_b,note,name_c");
  });

  // Sizes chosen so the next record, or a character of it, would cross the end.
  test.each([
    { content: "structured", size: 1_000 },
    { content: "unicode", size: 10_239 },
    { content: "special", size: 1 * MB + 7 },
    { content: "random", size: 4_097 },
  ] as const)("JSON $content at $size bytes parses and is closed", async ({ content, size }) => {
    const { bytes } = await saved("json", content, size);
    expect(bytes.length).toBe(size);
    const value = JSON.parse(strictUtf8.decode(bytes));
    if (content === "random") {
      expect(Object.keys(value)[0]).toBe("k0");
    } else {
      expect(value[0].id).toBe(1);
      expect(value.at(-1).id).toBe(value.length);
    }
    if (content === "special") expect(value[0].note).toMatch(/"[^]*\\[^]*\n[^]*\t/);
  });

  test.each([
    { content: "structured", size: 1_000, value: "Sample record 1" },
    { content: "unicode", size: 10_239, value: "José 北京 🚀 Héllo" },
    { content: "special", size: 5_003, value: "Quote &quot; ampersand &amp; and &lt;tag&gt;" },
  ] as const)("XML $content at $size bytes is well-formed", async ({ content, size, value }) => {
    const { path, bytes } = await saved("xml", content, size);
    expect(bytes.length).toBe(size);
    const xpath = (query: string) => execFileSync("xmllint", ["--xpath", query, path]).toString("utf8").replace(/\n$/, "");
    expect(Number(xpath("count(/records/record)"))).toBeGreaterThan(1);
    const [firstId, firstValue] = [xpath("string(/records/record[1]/@id)"), xpath("string(/records/record[1]/value)")];
    expect([firstId, firstValue]).toEqual(["1", value]);
  });

  test("random XML keeps its root closed at the end", async () => {
    const { bytes } = await saved("xml", "random", 20_000);
    const text = bytes.toString("latin1");
    expect(text.startsWith("<root>\n")).toBe(true);
    expect(text.endsWith("\n</root>")).toBe(true);
  });
});

describe("archives stay valid at their exact size", () => {
  test.each([
    { content: "structured", size: 1_024 },
    { content: "random", size: 1 * MB },
    { content: "unicode", size: 10 * MB },
    // Big enough to be written as a streamed archive.
    { content: "random", size: 17 * MB },
  ] as const)("ZIP $content at $size bytes passes unzip -t", async ({ content, size }) => {
    const { path, bytes } = await saved("zip", content, size);
    expect(bytes.length).toBe(size);
    expect(execFileSync("unzip", ["-t", path]).toString()).toMatch(/No errors detected/);
    expect(execFileSync("unzip", ["-Z1", path]).toString().trim()).toBe("content.txt");
    strictUtf8.decode(execFileSync("unzip", ["-p", path, "content.txt"], { maxBuffer: 20 * MB }));
  });

  test("a ZIP smaller than its own records says so", async () => {
    const { bytes, note } = await saved("zip", "structured", 100);
    expect(bytes.length).toBe(120);
    expect(note).toBe("Could not shrink below 120 B for this format. Showing the smallest achievable file.");
  });

  // One LibreOffice start per kind of document, both at once.
  test("DOCX and XLSX at several sizes open in LibreOffice", async () => {
    const docs = await Promise.all([
      saved("docx", "structured", 1 * MB),
      // Streamed, and mostly padding: 20,000 short lines, then 17 MB of white space.
      saved("docx", "unicode", 20 * MB),
      saved("xlsx", "structured", 1 * MB),
      saved("xlsx", "special", 100 * 1_024),
    ]);
    for (const doc of docs) {
      expect(doc.note).toBeNull();
      execFileSync("unzip", ["-tq", doc.path]);
    }
    expect(docs.map((doc) => doc.bytes.length)).toEqual([1 * MB, 20 * MB, 1 * MB, 100 * 1_024]);
    const convert = (target: string, paths: string[], profile: string) =>
      run("soffice", [`-env:UserInstallation=file://${join(dir, profile)}`, "--headless", "--convert-to", target, "--outdir", dir, ...paths], {
        timeout: 120_000,
      });
    await Promise.all([
      convert("txt:Text", [docs[0].path, docs[1].path], "writer"),
      convert("csv", [docs[2].path, docs[3].path], "calc"),
    ]);
    const text = (path: string, extension: string) => readFileSync(path.replace(/\.\w+$/, `.${extension}`), "utf8").replace(/^\uFEFF/, "");

    expect(text(docs[0].path, "txt").split("\n")[0]).toMatch(/^[A-Z][a-z]+( [a-z]+){5,11}\. [A-Z]/);
    const unicodeLines = text(docs[1].path, "txt").trimEnd().split("\n");
    expect(unicodeLines).toHaveLength(20_000);
    expect(unicodeLines[0]).toBe("こんにちは世界 • Привет мир • مرحبا بالعالم • 你好世界 • héllo wörld • 🚀🔥✅❌🧪📦");

    const rows = text(docs[2].path, "csv").trimEnd().split("\n");
    expect(rows[0]).toBe("id,name,email,amount,note");
    expect(rows[1]).toMatch(/^1,user1,user1@example\.com,1\.50,[a-z]+$/);
    expect(rows.length).toBeGreaterThan(2_000);
    expect(text(docs[3].path, "csv").split("\n")[1]).toBe('1,"Quote ""value""","a,b,c","1,000.50",Tab\tchar');
  }, 180_000);

  test.each([
    { content: "unicode", size: 100 * 1_024 },
    { content: "unicode", size: 1 * MB },
    { content: "structured", size: 64 * 1_024 },
    { content: "random", size: 5 * MB },
  ] as const)("a $content PDF of $size bytes is exactly that size, padded inside, and strict readers accept it", async ({ content, size }) => {
    const { path, bytes, note } = await saved("pdf", content, size);
    expect([bytes.length, note]).toEqual([size, null]);
    // Nothing follows the end marker.
    expect(bytes.subarray(bytes.length - 5).toString("latin1")).toBe("%%EOF");
    qpdfCheck(path);
    expect(pdfFonts(path).every((font) => font.embedded && font.subset && font.unicode)).toBe(true);
    if (content === "unicode") {
      // Each script of the sample line reads back; emoji outside the fonts show as a box.
      const text = readerText(path);
      for (const part of ["こんにちは世界", "Привет мир", "مرحبا بالعالم", "你好世界", "héllo wörld", "□"]) expect(text).toContain(part);
    }
  }, 60_000);

  test.each([
    { what: "a gap too small for an object is line feeds", gap: 5 },
    { what: "a gap just big enough for an object", gap: 80 },
    { what: "a gap that adds digits to the table's offset", gap: 1_000_000 },
  ])("$what: the file is exact and clean", async ({ gap }) => {
    const small = await generateFile({ type: "pdf", content: "structured", size: 1 });
    const base = new Uint8Array(await small.blob.arrayBuffer());
    const padded = padPdf(base, base.length + gap);
    const path = join(dir, `padded-${gap}.pdf`);
    writeFileSync(path, Buffer.from(await padded.blob.arrayBuffer()));
    expect([padded.size, readFileSync(path).length]).toEqual([base.length + gap, base.length + gap]);
    qpdfCheck(path);
  });

  test("a PDF too big for the size keeps its bytes and says so", async () => {
    const { bytes, note } = await saved("pdf", "structured", 1_024);
    expect(bytes.length).toBeGreaterThan(1_024);
    expect(note).toBe(`Could not shrink below ${formatFileSize(bytes.length)} for this format. Showing the smallest achievable file.`);
  });
});

describe("empty and corrupted files", () => {
  test.each(["txt", "docx", "png"] as const)("empty %s is 0 bytes whatever the size", async (type) => {
    const file = await generateFile({ type, content: "empty", size: 5 * MB });
    expect([file.sizeBytes, file.filename, file.note]).toEqual([0, `empty.${type}`, null]);
  });

  test("damage starts after byte 32 and leaves the size", async () => {
    const original = new Uint8Array(10_240).map((_, i) => i % 251);
    const damaged = new Uint8Array(await (await corruptBlob({ blob: new Blob([original]), size: original.length }, new Pacer())).blob.arrayBuffer());
    expect(damaged.length).toBe(original.length);
    expect([...damaged.subarray(0, 32)]).toEqual([...original.subarray(0, 32)]);
    const changed = damaged.filter((byte, i) => byte !== original[i]);
    expect(changed.length).toBeGreaterThan(300);
    expect(damaged.every((byte, i) => byte === original[i] || byte === (original[i] ^ 0xff))).toBe(true);
  });

  test("a file of 32 bytes or fewer is inverted whole", async () => {
    const damaged = new Uint8Array(await (await corruptBlob({ blob: new Blob([new Uint8Array([0, 1, 0xff])]), size: 3 }, new Pacer())).blob.arrayBuffer());
    expect([...damaged]).toEqual([0xff, 0xfe, 0]);
  });

  test("a corrupted ZIP keeps its size and carries the damage note", async () => {
    const { bytes, note } = await saved("zip", "corrupted", 100 * 1_024);
    expect(bytes.length).toBe(100 * 1_024);
    expect(note).toBe(CORRUPTED_NOTE);
    expect(bytes.subarray(0, 4).toString("latin1")).toBe("PK\u0003\u0004");
  });
});

describe("boundary set", () => {
  test.each([
    { limit: 5 * MB, sizes: [5_138_022, 5_242_880, 5_347_738] },
    { limit: 1 * MB, sizes: [997_376, 1_048_576, 1_099_776] },
    { limit: 10_000, sizes: [1, 10_000, 61_200] },
  ])("around $limit bytes", ({ limit, sizes }) => {
    expect(boundarySizes(limit)).toEqual(sizes);
  });

  test("three files named by their side of the limit; empty content counts as structured", async () => {
    const files = await generateBoundarySet("json", "empty", 1 * MB);
    expect(files.map((file) => [file.filename, file.sizeBytes, file.contentType])).toEqual([
      ["below-limit.json", 997_376, "structured"],
      ["exact-limit.json", 1_048_576, "structured"],
      ["above-limit.json", 1_099_776, "structured"],
    ]);
    for (const file of files) expect(Array.isArray(JSON.parse(await file.blob.text()))).toBe(true);
  });

  test("a limit over 200 MiB is refused, one that is no positive number does nothing", async () => {
    await expect(generateBoundarySet("txt", "structured", 201 * MB)).rejects.toThrow("Max limit is 200.00 MB.");
    expect([boundaryLimit("0", "MB"), boundaryLimit("x", "KB"), boundaryLimit("1.5", "KB")]).toEqual([null, null, 1_536]);
  });
});
