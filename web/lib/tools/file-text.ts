// The texts generated files are made of, and the ways of cutting them to a size.
import { blobOfBytes, type Bytes, type ByteWriter, fillBytes, type Pacer, randomPrintable, repeatedBytes, repeatInto, sized, type SizedBlob, spaces } from "./file-bytes";
import type { ContentTypeId } from "./file-generator";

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

export type Random = () => number;

export const qaWord = (random: Random) => QA_WORDS[Math.floor(random() * QA_WORDS.length)];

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
export async function exactTextBlob(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<SizedBlob> {
  if (kind === "random") {
    const text = await randomPrintable(Math.min(size, RANDOM_TEXT_MAX), pacer);
    return sized(new Blob([await blobOfBytes(text, pacer), spaces(size - text.length)]), size);
  }
  return sized(await repeatedBytes(new TextEncoder().encode(sampleOf(kind, random)), size, pacer), Math.max(0, size));
}

// The same bytes as one array, for what goes inside an archive.
export async function exactTextBytes(kind: TextKind, size: number, random: Random, pacer: Pacer): Promise<Bytes> {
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

export async function writerBlob(writer: ByteWriter, size: number, pacer: Pacer): Promise<SizedBlob> {
  return sized(new Blob([await writer.toBlob(pacer), spaces(size - writer.length)]), Math.max(size, writer.length));
}

// The most records a generated table or list holds; past it the size is padding.
export const RECORD_LIMIT = 200_000;

export const xmlEscape = (text: string) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
