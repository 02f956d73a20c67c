// A one-frame GIF89a over a fixed 6×6×6 colour cube, so no palette search is
// needed and every canvas colour maps to one of 216 entries.

const CLEAR = 256;
const END = 257;
const FIRST_FREE = 258;
const MAX_CODES = 4096;

export const cubeIndex = (r: number, g: number, b: number) => 36 * Math.round(r / 51) + 6 * Math.round(g / 51) + Math.round(b / 51);

class BitWriter {
  private bytes: number[] = [];
  private acc = 0;
  private bits = 0;

  write(code: number, width: number) {
    this.acc |= code << this.bits;
    this.bits += width;
    while (this.bits >= 8) {
      this.bytes.push(this.acc & 0xff);
      this.acc >>>= 8;
      this.bits -= 8;
    }
  }

  finish(): number[] {
    if (this.bits > 0) this.bytes.push(this.acc & 0xff);
    this.acc = 0;
    this.bits = 0;
    return this.bytes;
  }
}

function lzw(indices: Uint8Array): number[] {
  const out = new BitWriter();
  // Entry (prefix, pixel) → code; a stamp per table generation avoids clearing 1M slots at every restart.
  const codes = new Int32Array(MAX_CODES * 256);
  const stamps = new Int32Array(MAX_CODES * 256);
  let generation = 1;
  let width = 9;
  let next = FIRST_FREE;
  out.write(CLEAR, width);
  if (indices.length === 0) {
    out.write(END, width);
    return out.finish();
  }
  let current = indices[0];
  for (let i = 1; i < indices.length; i++) {
    const pixel = indices[i];
    const key = current * 256 + pixel;
    if (stamps[key] === generation) {
      current = codes[key];
      continue;
    }
    out.write(current, width);
    if (next < MAX_CODES) {
      codes[key] = next;
      stamps[key] = generation;
      next++;
      if (next > 1 << width && width < 12) width++;
    } else {
      out.write(CLEAR, width);
      generation++;
      width = 9;
      next = FIRST_FREE;
    }
    current = pixel;
  }
  out.write(current, width);
  // The decoder adds an entry for that last code too, and may widen before the end code.
  if (next < MAX_CODES && next + 1 > 1 << width && width < 12) width++;
  out.write(END, width);
  return out.finish();
}

// rgba: width × height pixels, 4 bytes each; alpha is ignored.
export function encodeGif(width: number, height: number, rgba: ArrayLike<number>): Uint8Array<ArrayBuffer> {
  const count = width * height;
  const indices = new Uint8Array(count);
  for (let p = 0, at = 0; p < count; p++, at += 4) indices[p] = cubeIndex(rgba[at], rgba[at + 1], rgba[at + 2]);
  const data = lzw(indices);

  const blocks = Math.ceil(data.length / 255);
  const size = 6 + 7 + 768 + 10 + 1 + data.length + blocks + 1 + 1;
  const file = new Uint8Array(size);
  let at = 0;
  const byte = (value: number) => {
    file[at++] = value;
  };
  const word = (value: number) => {
    byte(value & 0xff);
    byte((value >> 8) & 0xff);
  };
  for (const char of "GIF89a") byte(char.charCodeAt(0));
  word(width);
  word(height);
  byte(0xf7);
  byte(0);
  byte(0);
  for (let entry = 0; entry < 256; entry++) {
    if (entry < 216) {
      byte(51 * Math.floor(entry / 36));
      byte(51 * (Math.floor(entry / 6) % 6));
      byte(51 * (entry % 6));
    } else {
      byte(0);
      byte(0);
      byte(0);
    }
  }
  byte(0x2c);
  word(0);
  word(0);
  word(width);
  word(height);
  byte(0);
  byte(8);
  for (let start = 0; start < data.length; start += 255) {
    const chunk = data.slice(start, start + 255);
    byte(chunk.length);
    file.set(chunk, at);
    at += chunk.length;
  }
  byte(0);
  byte(0x3b);
  return file;
}
