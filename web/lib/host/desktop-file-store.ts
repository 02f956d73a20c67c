import { z } from "zod";
import { invoke, type InvokeBytes } from "./bridge";
import type { EvidenceFileStore } from "./evidence-file-store";
import { checkedFileId, checkedUserKey } from "./file-ids";
import { getCurrentUserKey } from "@/lib/stores/session-store";

const IN_DATA_FOLDER = { baseDir: "AppData" } as const;

function folder(): string {
  return `evidence/${checkedUserKey(getCurrentUserKey())}`;
}

function fileOf(id: string): string {
  const name = checkedFileId(id);
  return `${folder()}/${name}`;
}

function asArrayBuffer(bytes: unknown): ArrayBuffer {
  if (bytes instanceof ArrayBuffer) return bytes;
  if (ArrayBuffer.isView(bytes)) {
    return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice().buffer;
  }
  if (Array.isArray(bytes)) return Uint8Array.from(bytes as number[]).buffer;
  throw new Error("The host answered no file bytes.");
}

async function exists(path: string): Promise<boolean> {
  return invoke("plugin:fs|exists", { path, options: IN_DATA_FOLDER }, { reply: z.boolean() });
}

// Bytes travel as the body of the call; the path and options ride along as headers.
export async function writeFileBytes(path: string, bytes: InvokeBytes, options: object = {}): Promise<void> {
  await invoke("plugin:fs|write_file", bytes, { headers: { path, options: JSON.stringify(options) } });
}

const NO_BYTES = new Uint8Array(0);

// Above this a file goes in slices of this size, and neither side keeps a
// second whole copy. Handing a slice to the host holds the page for a time
// that grows with the slice (8 MiB: 30-55 ms on a busy machine); 1 MiB stays
// within a frame.
export const CHUNK_BYTES = 1 << 20;

// The next slice is read while the one before it is being sent.
export async function* blobChunks(blob: Blob): AsyncGenerator<ArrayBuffer> {
  const size = blob.size;
  const read = (start: number) => {
    const reading = blob.slice(start, start + CHUNK_BYTES).arrayBuffer();
    // A consumer that stops early never awaits the slice read ahead.
    reading.catch(() => {});
    return reading;
  };
  let next = size > 0 ? read(0) : null;
  for (let start = 0; next !== null; start += CHUNK_BYTES) {
    const current = await next;
    next = start + CHUNK_BYTES < size ? read(start + CHUNK_BYTES) : null;
    yield current;
  }
}

// A large file goes in several calls, so no call carries hundreds of
// megabytes; the host puts it in place only when all of it has arrived, and a
// failure leaves the file that was there.
export async function writeFileInChunks(path: string, chunks: AsyncIterable<InvokeBytes>, options: object = {}): Promise<void> {
  try {
    let stage: "start" | "append" = "start";
    for await (const chunk of chunks) {
      await writeFileBytes(path, chunk, { ...options, stage });
      stage = "append";
    }
    if (stage === "start") await writeFileBytes(path, NO_BYTES, { ...options, stage });
    await writeFileBytes(path, NO_BYTES, { ...options, stage: "commit" });
  } catch (error) {
    await writeFileBytes(path, NO_BYTES, { ...options, stage: "discard" }).catch(() => {});
    throw error;
  }
}

export const desktopFileStore: EvidenceFileStore = {
  async write(id, blob) {
    const path = fileOf(id);
    const dir = folder();
    if (!(await exists(dir))) {
      await invoke("plugin:fs|mkdir", { path: dir, options: { ...IN_DATA_FOLDER, recursive: true } });
    }
    // A big file is staged and put in place whole, so a write cut short never
    // leaves part of a file under the item's id.
    if (blob.size > CHUNK_BYTES) await writeFileInChunks(path, blobChunks(blob), IN_DATA_FOLDER);
    else await writeFileBytes(path, await blob.arrayBuffer(), IN_DATA_FOLDER);
  },

  async read(id) {
    const bytes = await invoke("plugin:fs|read_file", { path: fileOf(id), options: IN_DATA_FOLDER });
    return new Blob([asArrayBuffer(bytes)]);
  },

  // A file that is already gone counts as removed, so its record can always be deleted.
  async remove(id) {
    const path = fileOf(id);
    try {
      await invoke("plugin:fs|remove", { path, options: IN_DATA_FOLDER });
    } catch (error) {
      if (await exists(path).catch(() => true)) throw error;
    }
  },

  async getObjectUrl(id) {
    return URL.createObjectURL(await this.read(id));
  },
};
