import { randomBytes, type Bytes, type Pacer } from "./file-bytes";
import type { ImageRenderer } from "./file-generator";
import { SPECIAL_TEXT, structuredText, UNICODE_LINE, type TextKind } from "./file-text";

const WIDTH = 1000;
const HEIGHT = 700;

function wordsFor(kind: TextKind): string[] {
  const text = kind === "unicode" ? UNICODE_LINE.repeat(20) : kind === "special" ? SPECIAL_TEXT.repeat(10) : structuredText(Math.random).repeat(3);
  return text.split(/\s+/).filter(Boolean);
}

type Canvas = HTMLCanvasElement | OffscreenCanvas;
type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

async function paint(context: Context, kind: TextKind, pacer: Pacer): Promise<void> {
  if (kind === "random") {
    const image = context.createImageData(WIDTH, HEIGHT);
    const noise = await randomBytes(WIDTH * HEIGHT * 3, pacer);
    for (let pixel = 0, at = 0; pixel < WIDTH * HEIGHT; pixel++, at += 3) {
      image.data[pixel * 4] = noise[at];
      image.data[pixel * 4 + 1] = noise[at + 1];
      image.data[pixel * 4 + 2] = noise[at + 2];
      image.data[pixel * 4 + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    return;
  }
  context.fillStyle = "#2563eb";
  context.fillRect(0, 0, WIDTH, HEIGHT);
  context.fillStyle = "#ffffff";
  context.font = "20px sans-serif";
  let x = 10;
  let y = 30;
  for (const word of wordsFor(kind)) {
    if (x > 900) {
      x = 10;
      y += 26;
    }
    if (y > 690) break;
    context.fillText(word, x, y);
    x += context.measureText(word).width + 8;
  }
}

function encode(canvas: Canvas, mime: string, quality?: number): Promise<Blob> {
  if (!("toBlob" in canvas)) return canvas.convertToBlob({ type: mime, quality });
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Canvas encoding failed"))), mime, quality),
  );
}

// A worker draws on a canvas of its own; the page on an element.
function newCanvas(): Canvas {
  if (typeof document === "undefined") return new OffscreenCanvas(WIDTH, HEIGHT);
  const canvas = document.createElement("canvas");
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  return canvas;
}

const bytesOf = async (blob: Blob): Promise<Bytes> => new Uint8Array(await blob.arrayBuffer());

// PNG is encoded once. JPG starts at the best quality and, when that is too
// big, halves the range eight times between 0.05 and 1, keeping the best
// quality that fits (or the smallest result when none does).
export const renderCanvasImage: ImageRenderer = async (type, kind, maxBytes, pacer) => {
  const canvas = newCanvas();
  const context = canvas.getContext("2d") as Context | null;
  if (!context) throw new Error("Canvas 2D context unavailable");
  await paint(context, kind, pacer);
  await pacer.tick();
  if (type === "png") return bytesOf(await encode(canvas, "image/png"));

  const best = await encode(canvas, "image/jpeg", 1);
  if (best.size <= maxBytes || maxBytes <= 0) return bytesOf(best);
  let low = 0.05;
  let high = 1;
  let fitting: Blob | null = null;
  let smallest: Blob = best;
  for (let step = 0; step < 8; step++) {
    const quality = (low + high) / 2;
    const attempt = await encode(canvas, "image/jpeg", quality);
    if (attempt.size < smallest.size) smallest = attempt;
    if (attempt.size <= maxBytes) {
      fitting = attempt;
      low = quality;
    } else {
      high = quality;
    }
  }
  if (fitting) return bytesOf(fitting);
  const floor = await encode(canvas, "image/jpeg", 0.05);
  return bytesOf(floor.size < smallest.size ? floor : smallest);
};
