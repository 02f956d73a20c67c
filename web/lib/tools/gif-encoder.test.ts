import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, test } from "vitest";
import { cubeIndex, encodeGif } from "./gif-encoder";

// ffmpeg's GIF decoder is independent of ours; it hands back the pixels as raw RGB.
function decodeWithFfmpeg(gif: Uint8Array): Buffer {
  const path = join(mkdtempSync(join(tmpdir(), "gif-")), "image.gif");
  writeFileSync(path, gif);
  return execFileSync("ffmpeg", ["-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], { maxBuffer: 1 << 26 });
}

function image(width: number, height: number, pixel: (x: number, y: number) => [number, number, number]) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const [r, g, b] = pixel(x, y);
      rgba.set([r, g, b, 128], (y * width + x) * 4);
    }
  return rgba;
}

const snap = (value: number) => 51 * Math.round(value / 51);

describe("GIF encoder", () => {
  // The noise fills the code table many times over (restarts, every code width);
  // the flat and tiny images end on the first codes of a table.
  test.each([
    ["noise", 300, 200, (x: number, y: number): [number, number, number] => [(x * 7919 + y * 104729) % 256, (x * y * 31) % 256, (x ^ y) % 256]],
    ["gradient", 257, 129, (x: number, y: number): [number, number, number] => [x % 256, y * 2, 255 - (x % 256)]],
    ["flat", 64, 48, (): [number, number, number] => [37, 99, 235]],
    ["one pixel", 1, 1, (): [number, number, number] => [255, 255, 255]],
  ])("%s decodes to the same pixels on the colour cube", (_name, width, height, pixel) => {
    const gif = encodeGif(width, height, image(width, height, pixel));
    const header = new TextDecoder().decode(gif.slice(0, 6));
    expect([header, gif[6] | (gif[7] << 8), gif[8] | (gif[9] << 8), gif[10], gif.at(-1)]).toEqual(["GIF89a", width, height, 0xf7, 0x3b]);
    const decoded = decodeWithFfmpeg(gif);
    expect(decoded.length).toBe(width * height * 3);
    const wrong: string[] = [];
    for (let y = 0; y < height && wrong.length < 5; y++)
      for (let x = 0; x < width && wrong.length < 5; x++) {
        const expected = pixel(x, y).map(snap);
        const at = (y * width + x) * 3;
        const got = [decoded[at], decoded[at + 1], decoded[at + 2]];
        if (got.join() !== expected.join()) wrong.push(`(${x},${y}) ${got} != ${expected}`);
      }
    expect(wrong).toEqual([]);
  });

  test("the cube index rounds each channel to one of six steps", () => {
    expect([cubeIndex(0, 0, 0), cubeIndex(255, 255, 255), cubeIndex(25, 26, 77), cubeIndex(37, 99, 235)]).toEqual([0, 215, 6 + 2, 36 + 12 + 5]);
  });
});
