// Byte-level helpers for generated files. Files run up to 200 MiB and are
// built on the page's thread, so long loops hand the thread back every few
// milliseconds, and big outputs are assembled as Blob parts (a Blob made of
// Blobs references them instead of copying) rather than one huge array.

export type Bytes = Uint8Array<ArrayBuffer>;

// A Blob with its byte count known here: in the web view reading Blob.size
// asks another process and waits behind every byte still being handed over.
export interface SizedBlob {
  blob: Blob;
  size: number;
}

export const sized = (blob: Blob, size: number): SizedBlob => ({ blob, size });
export const bytesBlob = (bytes: Bytes): SizedBlob => sized(new Blob([bytes]), bytes.length);

// Small enough that copying one slice never holds the page up.
export const SLICE_BYTES = 1024 * 1024;
const RANDOM_CHUNK = 65_536;
const SPACE = 0x20;

// Hands the thread back once a slice of work has run for a while.
export class Pacer {
  private last = now();
  constructor(private readonly sliceMs = 25) {}

  async tick(): Promise<void> {
    if (now() - this.last < this.sliceMs) return;
    await new Promise((resolve) => setTimeout(resolve, 0));
    this.last = now();
  }
}

function now(): number {
  return typeof performance === "undefined" ? Date.now() : performance.now();
}

const encoder = new TextEncoder();

export function utf8Length(text: string): number {
  let length = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) length += 1;
    else if (code < 0x800) length += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
      length += 4;
      i++;
    } else length += 3;
  }
  return length;
}

// Bytes written up to a fixed capacity, kept as a list of small chunks so
// that growing never copies what is already written. A text that does not
// fit is either refused whole (tryWrite) or written as far as whole
// characters go (writeUpTo).
export class ByteWriter {
  private readonly chunks: { bytes: Bytes; filled: number }[] = [];
  length = 0;

  constructor(readonly capacity: number) {}

  get remaining(): number {
    return this.capacity - this.length;
  }

  // Free room of the last chunk (a new one when it is full), never past the capacity.
  private room(): Bytes {
    let last = this.chunks.at(-1);
    if (!last || last.filled === last.bytes.length) {
      last = { bytes: new Uint8Array(Math.min(SLICE_BYTES, Math.max(this.remaining, 1))), filled: 0 };
      this.chunks.push(last);
    }
    return last.bytes.subarray(last.filled, last.filled + Math.min(last.bytes.length - last.filled, this.remaining));
  }

  private advance(count: number): void {
    this.chunks[this.chunks.length - 1].filled += count;
    this.length += count;
  }

  // Closes the last chunk early when a character does not fit in its tail.
  private seal(): void {
    const last = this.chunks.at(-1);
    if (last) last.bytes = last.bytes.subarray(0, last.filled);
  }

  writeUpTo(text: string): void {
    let rest = text;
    while (rest !== "" && this.remaining > 0) {
      const view = this.room();
      const { read, written } = encoder.encodeInto(rest, view);
      this.advance(written);
      if (read === 0) {
        // The capacity itself is too short for the next character.
        if (view.length === this.remaining) return;
        this.seal();
      }
      rest = rest.slice(read);
    }
  }

  // Whole or nothing, keeping `reserve` bytes free for what must follow.
  tryWrite(text: string, reserve = 0): boolean {
    if (this.length + utf8Length(text) + reserve > this.capacity) return false;
    this.writeUpTo(text);
    return true;
  }

  writeBytes(bytes: Bytes): void {
    let at = 0;
    while (at < bytes.length && this.remaining > 0) {
      const view = this.room();
      const part = bytes.subarray(at, at + view.length);
      view.set(part);
      this.advance(part.length);
      at += part.length;
    }
  }

  parts(): Bytes[] {
    return this.chunks.map((chunk) => chunk.bytes.subarray(0, chunk.filled));
  }

  async toBlob(pacer: Pacer): Promise<Blob> {
    const blobs: Blob[] = [];
    for (const part of this.parts()) {
      blobs.push(new Blob([part]));
      await pacer.tick();
    }
    return new Blob(blobs);
  }

  // Copies the bytes to the start of `target`.
  async copyInto(target: Bytes, pacer: Pacer): Promise<void> {
    let at = 0;
    for (const part of this.parts()) {
      target.set(part, at);
      at += part.length;
      await pacer.tick();
    }
  }
}

// Fills target[from, to) with one byte, a slice at a time.
export async function fillBytes(target: Bytes, byte: number, from: number, to: number, pacer: Pacer): Promise<void> {
  for (let at = from; at < to; at += SLICE_BYTES) {
    target.fill(byte, at, Math.min(to, at + SLICE_BYTES));
    await pacer.tick();
  }
}

// The sample's bytes repeated over target[0, end); a character the end would
// cut in two becomes spaces.
export async function repeatInto(target: Bytes, sample: Bytes, end: number, pacer: Pacer): Promise<void> {
  if (end <= 0 || sample.length === 0) return;
  const period = sample.length;
  const unit = Math.min(end, Math.max(period, Math.floor(SLICE_BYTES / period) * period));
  for (let at = 0; at < unit; at += period) target.set(sample.subarray(0, Math.min(period, unit - at)), at);
  for (let at = unit; at < end; at += unit) {
    target.copyWithin(at, 0, Math.min(unit, end - at));
    await pacer.tick();
  }
  if (isContinuation(sample[end % period])) target.fill(SPACE, lastLead(target, end), end);
}

// A Blob of the bytes, copied a slice at a time so no single copy stalls the page.
export async function blobOfBytes(bytes: Bytes, pacer: Pacer): Promise<Blob> {
  const parts: Blob[] = [];
  for (let start = 0; start < bytes.length; start += SLICE_BYTES) {
    parts.push(new Blob([bytes.slice(start, start + SLICE_BYTES)]));
    await pacer.tick();
  }
  return new Blob(parts);
}

// `count` copies of one byte: one slice, referenced as often as needed.
export function filledBlob(byte: number, count: number): Blob {
  if (count <= 0) return new Blob([]);
  const slice = new Uint8Array(Math.min(count, SLICE_BYTES)).fill(byte);
  const whole = new Blob([slice]);
  const parts: Blob[] = [];
  for (let left = count; left > 0; left -= slice.length) parts.push(left >= slice.length ? whole : new Blob([slice.subarray(0, left)]));
  return new Blob(parts);
}

export const spaces = (count: number) => filledBlob(SPACE, count);
export const zeros = (count: number) => filledBlob(0, count);

const isContinuation = (byte: number | undefined) => byte !== undefined && (byte & 0xc0) === 0x80;

// The sample's bytes repeated to exactly `size` bytes. A character the end
// would cut in two is replaced by spaces.
export async function repeatedBytes(sample: Bytes, size: number, pacer: Pacer): Promise<Blob> {
  if (size <= 0 || sample.length === 0) return new Blob([]);
  const period = sample.length;
  const unitLength = Math.max(period, Math.floor(Math.min(size, SLICE_BYTES) / period) * period);
  const unit = new Uint8Array(unitLength);
  for (let at = 0; at < unitLength; at += period) unit.set(sample.subarray(0, Math.min(period, unitLength - at)), at);
  const unitBlob = new Blob([unit]);
  const parts: Blob[] = [];
  let left = size;
  while (left >= unitLength) {
    parts.push(unitBlob);
    left -= unitLength;
    await pacer.tick();
  }
  if (left > 0) {
    const tail = unit.slice(0, left);
    if (isContinuation(unit[left])) tail.fill(SPACE, lastLead(tail, left));
    parts.push(new Blob([tail]));
  }
  return new Blob(parts);
}

// Start of the last character in bytes[0..end).
function lastLead(bytes: Bytes, end: number): number {
  // The lead byte of the character that bytes[end - 1] belongs to.
  let at = end - 1;
  while (at > 0 && isContinuation(bytes[at])) at--;
  return at;
}

// Cryptographically random bytes, fetched the way the platform allows (64 KiB at a time).
export async function randomBytes(count: number, pacer: Pacer): Promise<Bytes> {
  const bytes = new Uint8Array(count);
  for (let at = 0; at < count; at += RANDOM_CHUNK) {
    crypto.getRandomValues(bytes.subarray(at, Math.min(count, at + RANDOM_CHUNK)));
    await pacer.tick();
  }
  return bytes;
}

// Printable ASCII (32…126) from random bytes.
export async function randomPrintable(count: number, pacer: Pacer): Promise<Bytes> {
  const bytes = await randomBytes(count, pacer);
  for (let i = 0; i < bytes.length; i++) bytes[i] = 32 + (bytes[i] % 95);
  return bytes;
}

export async function bytesOf(blob: Blob): Promise<Bytes> {
  return new Uint8Array(await blob.arrayBuffer());
}
