import type JSZip from "jszip";
import { type Bytes, Pacer, SLICE_BYTES, type SizedBlob } from "./file-bytes";

export interface PackagePart {
  name: string;
  data: string | Bytes;
}

let loaded: Promise<typeof JSZip> | null = null;

export function jszip(): Promise<typeof JSZip> {
  loaded ??= import("jszip").then((module) => ("default" in module ? module.default : (module as unknown as typeof JSZip)));
  return loaded;
}

// Stored, not compressed, so the archive's size follows its content byte for
// byte; no folder entries, which Office packages do not have.
async function archiveOf(parts: readonly PackagePart[]): Promise<JSZip> {
  const Zip = await jszip();
  const zip = new Zip();
  for (const part of parts) zip.file(part.name, part.data, { createFolders: false, binary: typeof part.data !== "string" });
  return zip;
}

// Up to this size an archive carries each file's sizes and checksum in its
// local header, the most widely read form. JSZip holds a file's content back
// until it can write that header, then releases it all at once, which for a
// big file holds the page up for seconds; bigger archives therefore stream
// each file with a data descriptor after it (still a valid ZIP).
export const STREAMED_ABOVE = 16 * 1024 * 1024;

export const streamedFor = (size: number) => size > STREAMED_ABOVE;

// The archive streamed out in small chunks, gathered into Blob slices, so
// neither the stream nor the final Blob makes one long copy.
export async function buildPackage(parts: readonly PackagePart[], pacer: Pacer, streamed = false): Promise<SizedBlob> {
  const zip = await archiveOf(parts);
  const slices: Blob[] = [];
  let pending: Uint8Array[] = [];
  let pendingBytes = 0;
  let size = 0;
  const flush = () => {
    if (pending.length === 0) return;
    slices.push(new Blob(pending as BlobPart[]));
    pending = [];
    pendingBytes = 0;
  };
  await new Promise<void>((resolve, reject) => {
    zip
      .generateInternalStream({ type: "uint8array", compression: "STORE", streamFiles: streamed })
      .on("data", (chunk: Uint8Array) => {
        pending.push(chunk);
        pendingBytes += chunk.length;
        size += chunk.length;
        if (pendingBytes >= SLICE_BYTES) flush();
      })
      .on("error", reject)
      .on("end", () => resolve())
      .resume();
  });
  flush();
  await pacer.tick();
  return { blob: new Blob(slices), size };
}

const overheads = new Map<string, number>();

// What the archive's own records (headers, directory) add for these names.
export async function packageOverhead(names: readonly string[], streamed = false): Promise<number> {
  const key = `${streamed}\n${names.join("\n")}`;
  const known = overheads.get(key);
  if (known !== undefined) return known;
  const zip = await archiveOf(names.map((name) => ({ name, data: new Uint8Array(0) })));
  const size = (await zip.generateAsync({ type: "uint8array", compression: "STORE", streamFiles: streamed })).length;
  overheads.set(key, size);
  return size;
}
