import { formatFileSize } from "@/lib/format";
import { encodeGif } from "./gif-encoder";
import { canvasBlob } from "./image-compress";
import { webpImage } from "./webp-encoder";

export type TestImageFormat = "png" | "jpeg" | "webp" | "gif";

export const TEST_IMAGE_FORMATS: readonly { id: TestImageFormat; label: string; extension: string; type: string }[] = [
  { id: "png", label: "PNG", extension: "png", type: "image/png" },
  { id: "jpeg", label: "JPG", extension: "jpg", type: "image/jpeg" },
  { id: "webp", label: "WEBP", extension: "webp", type: "image/webp" },
  { id: "gif", label: "GIF", extension: "gif", type: "image/gif" },
];

export const formatInfo = (id: TestImageFormat) => TEST_IMAGE_FORMATS.find((format) => format.id === id)!;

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

// Zero bytes after the image's end keep it decodable and reach the size exactly.
export function fitToTarget(blob: Blob, targetBytes: number | null): { blob: Blob; note: string | null } {
  if (targetBytes === null || blob.size === targetBytes) return { blob, note: null };
  if (blob.size < targetBytes) return { blob: new Blob([blob, new Uint8Array(targetBytes - blob.size)], { type: blob.type }), note: null };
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

function draw(context: CanvasRenderingContext2D, width: number, height: number, format: TestImageFormat, emblem: HTMLImageElement | null) {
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

export interface TestImageRequest {
  width: number;
  height: number;
  format: TestImageFormat;
  targetBytes: number | null;
}

export interface TestImage extends TestImageRequest {
  blob: Blob;
  note: string | null;
}

export async function generateTestImage({ width, height, format, targetBytes }: TestImageRequest): Promise<TestImage> {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas 2D context unavailable");
  draw(context, width, height, format, await loadLogo());

  const { type, label } = formatInfo(format);
  let blob: Blob;
  if (format === "gif") {
    blob = new Blob([encodeGif(width, height, context.getImageData(0, 0, width, height).data)], { type });
  } else if (format === "webp") {
    // The canvas here has no WEBP encoder: libwebp in a worker encodes the pixels.
    const image = webpImage(context.getImageData(0, 0, width, height));
    try {
      blob = targetBytes === null ? await image.encode(0.92) : await encodeForTarget((quality) => image.encode(quality), targetBytes);
    } finally {
      image.dispose();
    }
  } else {
    const encode: Encode = async (quality) => {
      const made = await canvasBlob(canvas, type, format === "png" ? undefined : quality);
      if (!made || made.size === 0) throw new Error("Canvas encoding failed");
      // A web view without the encoder falls back to PNG; a .jpg that is a PNG would mislead the test.
      if (made.type !== type) throw new Error(`This web view can't encode ${label} images.`);
      return made;
    };
    blob = format === "png" || targetBytes === null ? await encode(0.92) : await encodeForTarget(encode, targetBytes);
  }
  const fitted = fitToTarget(blob, targetBytes);
  return { width, height, format, targetBytes, ...fitted };
}
