import { formatFileSize } from "@/lib/format";
import { zeros } from "./file-bytes";
import { type DrawReply, drawTestImage, encodeDrawn, encodeForTarget, formatInfo, type TestImageFormat, type TestImageRequest } from "./test-image-draw";
import { webpImage } from "./webp-encoder";

export { encodeForTarget, formatInfo, TEST_IMAGE_FORMATS, type TestImageFormat, type TestImageRequest } from "./test-image-draw";

export const SIZE_PRESETS: readonly { label: string; width: number; height: number }[] = [
  { label: "Thumbnail (150×150)", width: 150, height: 150 },
  { label: "Small (320×240)", width: 320, height: 240 },
  { label: "Medium (640×480)", width: 640, height: 480 },
  { label: "HD (1280×720)", width: 1280, height: 720 },
  { label: "Full HD (1920×1080)", width: 1920, height: 1080 },
  { label: "4K UHD (3840×2160)", width: 3840, height: 2160 },
  { label: "Square (1080×1080)", width: 1080, height: 1080 },
  { label: "A4 Print (2480×3508)", width: 2480, height: 3508 },
];

export const TARGET_UNITS = { KB: 1024, MB: 1_048_576 } as const;
export type TargetUnit = keyof typeof TARGET_UNITS;

export const MAX_SIDE = 6000;
// Padding happens in memory, so the target is bounded.
export const MAX_TARGET_BYTES = 200 * 1_048_576;

const validSide = (text: string) => {
  const value = Number(text);
  return text.trim() !== "" && Number.isInteger(value) && value >= 1 && value <= MAX_SIDE;
};

export interface TestImageInputs {
  width: string;
  height: string;
  size: string;
  unit: TargetUnit;
}

// The first failing rule, or null when the inputs can be generated.
export function testImageInputError({ width, height, size, unit }: TestImageInputs): string | null {
  if (!validSide(width)) return "Width must be between 1 and 6000.";
  if (!validSide(height)) return "Height must be between 1 and 6000.";
  if (size.trim() === "") return null;
  const amount = Number(size);
  if (!Number.isFinite(amount) || amount <= 0) return "File size must be a positive number.";
  if (Math.round(amount * TARGET_UNITS[unit]) > MAX_TARGET_BYTES) return "File size must be at most 200 MB.";
  return null;
}

export const targetBytesOf = (size: string, unit: TargetUnit): number | null =>
  size.trim() === "" ? null : Math.max(1, Math.round(Number(size) * TARGET_UNITS[unit]));

export const testImageFileName = (width: number, height: number, format: TestImageFormat) =>
  `tevarion-test-image-${width}x${height}.${formatInfo(format).extension}`;

// Zero bytes after the image's end keep it decodable and reach the size exactly.
export function fitToTarget(blob: Blob, targetBytes: number | null): { blob: Blob; note: string | null } {
  if (targetBytes === null || blob.size === targetBytes) return { blob, note: null };
  // The zeros are one slice referenced as often as needed, not a copy of the whole.
  if (blob.size < targetBytes) return { blob: new Blob([blob, zeros(targetBytes - blob.size)], { type: blob.type }), note: null };
  return {
    blob,
    note: `Could not shrink below ${formatFileSize(blob.size)} for these dimensions/format. Showing the smallest achievable file.`,
  };
}

let logo: Promise<HTMLImageElement | null> | undefined;

function loadLogo(): Promise<HTMLImageElement | null> {
  logo ??= new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => resolve(null);
    image.src = "/tevarion-logo.png";
  });
  return logo;
}

export interface TestImage extends TestImageRequest {
  blob: Blob;
  // The file's byte count, known without asking the Blob.
  size: number;
  // What the page shows: the image before padding, scaled down when big, so
  // showing it never decodes hundreds of megabytes on the page's thread.
  preview: Blob;
  note: string | null;
}

interface Encoded {
  blob: Blob;
  size: number;
  preview: Blob | null;
}

// The canvas here has no WEBP encoder: libwebp in a worker encodes the pixels.
async function encodeWebp(pixels: ImageData, targetBytes: number | null): Promise<Blob> {
  const image = webpImage(pixels);
  try {
    return targetBytes === null ? await image.encode(0.92) : await encodeForTarget((quality) => image.encode(quality), targetBytes);
  } finally {
    image.dispose();
  }
}

async function drawnHere(request: TestImageRequest): Promise<Encoded> {
  const { width, height, format } = request;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas 2D context unavailable");
  drawTestImage(context, width, height, format, await loadLogo());
  const blob =
    format === "webp" ? await encodeWebp(context.getImageData(0, 0, width, height), request.targetBytes) : await encodeDrawn({ canvas, context }, request);
  return { blob, size: blob.size, preview: null };
}

const canDrawOffThread = () => typeof Worker !== "undefined" && typeof OffscreenCanvas !== "undefined" && typeof createImageBitmap !== "undefined";

// Drawing and encoding a big image takes seconds, so a worker does both and
// the page keeps painting. Null when the worker cannot draw (no canvas of its
// own, or it failed to start): the page draws it then.
async function drawnOffThread(request: TestImageRequest): Promise<Encoded | null> {
  const logo = await loadLogo();
  const emblem = logo ? await createImageBitmap(logo).catch(() => null) : null;
  const worker = new Worker(new URL("./test-image-worker.ts", import.meta.url), { type: "module" });
  try {
    const reply = await new Promise<DrawReply>((resolve) => {
      worker.onmessage = (event: MessageEvent<DrawReply>) => resolve(event.data);
      worker.onerror = (event) => {
        event.preventDefault();
        resolve({ unsupported: true });
      };
      worker.postMessage({ request, emblem }, emblem ? [emblem] : []);
    });
    if ("unsupported" in reply) return null;
    if ("error" in reply) throw new Error(reply.error);
    if ("blob" in reply) return reply;
    const blob = await encodeWebp(new ImageData(reply.pixels, request.width, request.height), request.targetBytes);
    return { blob, size: blob.size, preview: reply.preview };
  } finally {
    worker.terminate();
  }
}

export async function generateTestImage(request: TestImageRequest): Promise<TestImage> {
  const encoded = (canDrawOffThread() ? await drawnOffThread(request) : null) ?? (await drawnHere(request));
  const fitted = fitToTarget(encoded.blob, request.targetBytes);
  const size = fitted.blob === encoded.blob ? encoded.size : request.targetBytes!;
  return { ...request, ...fitted, size, preview: encoded.preview ?? encoded.blob };
}
