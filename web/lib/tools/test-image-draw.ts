// What the page and the drawing worker share: the picture itself and its
// encoding. Nothing here starts a worker, so the worker can load it.
import { encodeGif } from "./gif-encoder";

export type TestImageFormat = "png" | "jpeg" | "webp" | "gif";

export const TEST_IMAGE_FORMATS: readonly { id: TestImageFormat; label: string; extension: string; type: string }[] = [
  { id: "png", label: "PNG", extension: "png", type: "image/png" },
  { id: "jpeg", label: "JPG", extension: "jpg", type: "image/jpeg" },
  { id: "webp", label: "WEBP", extension: "webp", type: "image/webp" },
  { id: "gif", label: "GIF", extension: "gif", type: "image/gif" },
];

export const formatInfo = (id: TestImageFormat) => TEST_IMAGE_FORMATS.find((format) => format.id === id)!;

export interface TestImageRequest {
  width: number;
  height: number;
  format: TestImageFormat;
  targetBytes: number | null;
}

type Encode = (quality: number) => Promise<Blob>;

// Quality 1 first; when too big, eight halvings between 0.02 and 1 keep the
// best quality that fits, or the smallest encoding made when none does.
export async function encodeForTarget(encode: Encode, targetBytes: number): Promise<Blob> {
  const best = await encode(1);
  if (best.size <= targetBytes) return best;
  let smallest = best;
  let fitting: Blob | null = null;
  let low = 0.02;
  let high = 1;
  for (let step = 0; step < 8; step++) {
    const quality = (low + high) / 2;
    const blob = await encode(quality);
    if (blob.size < smallest.size) smallest = blob;
    if (blob.size <= targetBytes) {
      fitting = blob;
      low = quality;
    } else high = quality;
  }
  return fitting ?? smallest;
}

export type DrawingContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export function drawTestImage(context: DrawingContext, width: number, height: number, format: TestImageFormat, emblem: CanvasImageSource | null) {
  const shorter = Math.min(width, height);
  if (format === "gif") {
    context.fillStyle = "#2563eb";
  } else {
    const gradient = context.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, "#60a5fa");
    gradient.addColorStop(1, "#2563eb");
    context.fillStyle = gradient;
  }
  context.fillRect(0, 0, width, height);

  const r = Math.max(12, Math.floor(shorter / 14));
  context.save();
  context.globalAlpha = 0.14;
  context.fillStyle = "#ffffff";
  context.font = `bold ${r}px sans-serif`;
  context.textAlign = "left";
  context.textBaseline = "alphabetic";
  context.translate(width / 2, height / 2);
  context.rotate(-Math.PI / 8);
  context.translate(-width / 2, -height / 2);
  for (let y = -height; y < 2 * height; y += 3 * r) for (let x = -width; x < 2 * width; x += 7 * r) context.fillText("TEVARION", x, y);
  context.restore();

  const c = Math.max(10, 0.09 * shorter);
  const cx = width / 2;
  const cy = height / 2 - 0.6 * c;
  context.save();
  if (emblem) {
    context.shadowColor = "rgba(0,0,0,0.25)";
    context.shadowBlur = 0.3 * c;
    context.drawImage(emblem, cx - c, cy - c, 2 * c, 2 * c);
  } else {
    context.globalAlpha = 0.95;
    context.fillStyle = "#ffffff";
    context.beginPath();
    context.arc(cx, cy, c, 0, 2 * Math.PI);
    context.fill();
    context.globalAlpha = 1;
    context.fillStyle = "#2563eb";
    context.beginPath();
    context.arc(cx, cy, 0.55 * c, 0, 2 * Math.PI);
    context.fill();
  }
  context.restore();

  const u = Math.max(14, Math.floor(0.09 * shorter));
  const nameY = height / 2 + 1.6 * c;
  context.fillStyle = "#ffffff";
  context.textAlign = "center";
  context.textBaseline = "middle";
  context.font = `bold ${u}px sans-serif`;
  context.fillText("Tevarion", width / 2, nameY);

  const h = Math.max(9, Math.floor(0.4 * u));
  context.globalAlpha = 0.9;
  context.font = `${h}px monospace`;
  context.fillText(`${width} x ${height}`, width / 2, nameY + 1.8 * h);

  context.globalAlpha = 0.75;
  context.font = `${Math.max(9, Math.floor(0.025 * shorter))}px monospace`;
  context.textAlign = "left";
  context.textBaseline = "alphabetic";
  context.fillText("Tevarion test image, not for production use", Math.max(6, 0.02 * width), height - Math.max(6, 0.02 * height));
  context.globalAlpha = 1;
}

export interface DrawnImage {
  canvas: HTMLCanvasElement | OffscreenCanvas;
  context: DrawingContext;
}

function encodedBlob(canvas: HTMLCanvasElement | OffscreenCanvas, type: string, quality?: number): Promise<Blob | null> {
  if (!("toBlob" in canvas)) return canvas.convertToBlob({ type, quality });
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

// GIF, PNG and JPEG from the drawn canvas; WEBP goes through `encodeWebp`.
export async function encodeDrawn({ canvas, context }: DrawnImage, { width, height, format, targetBytes }: TestImageRequest): Promise<Blob> {
  const { type, label } = formatInfo(format);
  if (format === "gif") return new Blob([encodeGif(width, height, context.getImageData(0, 0, width, height).data)], { type });
  const encode: Encode = async (quality) => {
    const made = await encodedBlob(canvas, type, format === "png" ? undefined : quality);
    if (!made || made.size === 0) throw new Error("Canvas encoding failed");
    // A web view without the encoder falls back to PNG; a .jpg that is a PNG would mislead the test.
    if (made.type !== type) throw new Error(`This web view can't encode ${label} images.`);
    return made;
  };
  return format === "png" || targetBytes === null ? encode(0.92) : encodeForTarget(encode, targetBytes);
}

// Above this side the page shows a scaled copy: decoding and painting a
// 6000 × 6000 image held the page's thread for most of a second.
export const PREVIEW_MAX_SIDE = 1024;

// Null when the image is small enough to be shown as it is.
export function previewSize(width: number, height: number): { width: number; height: number } | null {
  const longer = Math.max(width, height);
  if (longer <= PREVIEW_MAX_SIDE) return null;
  const scale = PREVIEW_MAX_SIDE / longer;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// What the drawing worker answers: the encoding and its byte count (asking a
// Blob its size on the page waits on another process), or WEBP's pixels;
// with either, the scaled preview of a big image.
export type DrawReply =
  | { blob: Blob; size: number; preview: Blob | null }
  | { pixels: Uint8ClampedArray<ArrayBuffer>; preview: Blob | null }
  | { error: string }
  | { unsupported: true };
