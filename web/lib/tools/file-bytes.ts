// Byte-level helpers for generated files. Files run up to 200 MiB and are
// built on the page's thread, so long loops hand the thread back every few
// milliseconds, and big outputs are assembled as Blob parts (a Blob made of
// Blobs references them instead of copying) rather than one huge array.

export type Bytes = Uint8Array<ArrayBuffer>;

export const SLICE_BYTES = 8 * 1024 * 1024;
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

// Bytes written up to a fixed capacity; a text that does not fit is either
// refused whole (tryWrite) or written as far as whole characters go (writeUpTo).
export class ByteWriter {
  private buffer: Bytes;
  length = 0;

  constructor(readonly capacity: number) {
    this.buffer = new Uint8Array(Math.min(capacity, 1 << 20));
  }

  get remaining(): number {
    return this.capacity - this.length;
  }

  private ensure(extra: number): void {
    const wanted = Math.min(this.capacity, this.length + extra);
    if (wanted <= this.buffer.length) return;
    let size = this.buffer.length * 2;
    while (size < wanted) size *= 2;
    const grown = new Uint8Array(Math.min(this.capacity, size));
    grown.set(this.buffer.subarray(0, this.length));
    this.buffer = grown;
  }

  // Whole or nothing, keeping `reserve` bytes free for what must follow.
  tryWrite(text: string, reserve = 0): boolean {
    const bytes = text.length <= 64 ? utf8Length(text) : undefined;
    if (bytes !== undefined && this.length + bytes + reserve > this.capacity) return false;
    const room = this.capacity - reserve - this.length;
    if (room < 0) return false;
    this.ensure(Math.min(room, text.length * 3));
    const { read, written } = encoder.encodeInto(text, this.buffer.subarray(this.length, this.length + room));
    if (read < text.length) return false;
    this.length += written;
    return true;
  }

  // Writes as much of the text as whole characters allow.
  writeUpTo(text: string): void {
    this.ensure(Math.min(this.remaining, text.length * 3));
    const { written } = encoder.encodeInto(text, this.buffer.subarray(this.length, this.capacity));
    this.length += written;
  }

  writeBytes(bytes: Bytes): void {
    const part = bytes.subarray(0, this.remaining);
    this.ensure(part.length);
    this.buffer.set(part, this.length);
    this.length += part.length;
  }

  bytes(): Bytes {
    return this.buffer.subarray(0, this.length);
  }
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
