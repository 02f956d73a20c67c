import { formatFileSize } from "@/lib/format";
import { type Bytes, bytesBlob, bytesOf, Pacer, randomBytes, sized, type SizedBlob, zeros } from "./file-bytes";
import { docxFile, xlsxFile, zipFile } from "./file-office";
import { buildPackage, jszip, type PackagePart } from "./file-packages";
import { pdfFile } from "./file-pdf";
import { exactTextBlob, textKindOf, type TextKind } from "./file-text";
import { csvFile, jsonFile, xmlFile } from "./file-text-formats";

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

// NaN for an amount that is no number.
export function customBytes(amount: string, unit: SizeUnit): number {
  const number = amount.trim() === "" ? Number.NaN : Number(amount);
  return Math.round(number * SIZE_UNITS[unit]);
}

export const MAX_SIZE_ERROR = `Max size is ${formatFileSize(MAX_FILE_BYTES)}.`;
export const MAX_LIMIT_ERROR = `Max limit is ${formatFileSize(MAX_FILE_BYTES)}.`;
export const SIZE_NOT_A_NUMBER_ERROR = "Enter a file size of 0 or more.";

// Null when the size can be generated.
export function sizeError(bytes: number): string | null {
  if (!Number.isFinite(bytes) || bytes < 0) return SIZE_NOT_A_NUMBER_ERROR;
  if (bytes > MAX_FILE_BYTES) return MAX_SIZE_ERROR;
  return null;
}

export function sizeLabel(bytes: number): string {
  const label = SIZE_PRESETS.find((preset) => preset.bytes === bytes)?.label ?? formatFileSize(bytes);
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

// ---- Generating ----------------------------------------------------------

// Loading the PDF and ZIP libraries takes a moment of the page's thread;
// done when the tool opens, it is not part of the first generation.
export async function preloadFileLibraries(): Promise<void> {
  await Promise.all([import("@/lib/pdf"), jszip()]);
}

export const shrinkNote = (bytes: number) => `Could not shrink below ${formatFileSize(bytes)} for this format. Showing the smallest achievable file.`;
export const CORRUPTED_NOTE = "Bytes were deliberately damaged after generation. The file is intentionally invalid.";

const BINARY_TYPES: ReadonlySet<FileTypeId> = new Set(["pdf", "docx", "xlsx", "zip", "png", "jpg"]);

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

// ---- Jobs ----------------------------------------------------------------

// What the tool asks for, in a form that can be posted to a worker.
export type FileJob =
  | { kind: "file"; request: FileRequest }
  | { kind: "boundary"; type: FileTypeId; content: ContentTypeId; limit: number }
  | { kind: "kit" }
  | { kind: "preload" };

export type FileJobResult<J extends FileJob> = J extends { kind: "file" }
  ? GeneratedFile
  : J extends { kind: "boundary" }
    ? GeneratedFile[]
    : J extends { kind: "kit" }
      ? Blob
      : void;

const IMAGE_TYPES: ReadonlySet<FileTypeId> = new Set(["png", "jpg"]);

// Whether the job draws a picture, which needs a canvas; the kit holds one.
export function jobDrawsPicture(job: FileJob): boolean {
  if (job.kind === "file") return IMAGE_TYPES.has(job.request.type) && job.request.content !== "empty";
  if (job.kind === "boundary") return IMAGE_TYPES.has(job.type);
  return job.kind === "kit";
}

export async function runFileJob<J extends FileJob>(job: J, deps: GeneratorDeps, onProgress: (text: string) => void = () => {}): Promise<FileJobResult<J>> {
  const run = async (): Promise<GeneratedFile | GeneratedFile[] | Blob | void> => {
    switch (job.kind) {
      case "file":
        return generateFile(job.request, deps);
      case "boundary":
        return generateBoundarySet(job.type, job.content, job.limit, deps);
      case "kit":
        return generateUploadKit(onProgress, deps);
      case "preload":
        return preloadFileLibraries();
    }
  };
  return (await run()) as FileJobResult<J>;
}
