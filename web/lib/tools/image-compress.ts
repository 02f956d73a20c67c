import type { CompressionLevelId } from "./compression-levels";
import { webpImage } from "./webp-encoder";

export const IMAGE_SETTINGS: Record<CompressionLevelId, { quality: number; longestSide: number }> = {
  small: { quality: 0.5, longestSide: 1280 },
  medium: { quality: 0.72, longestSide: 1920 },
  high: { quality: 0.85, longestSide: 2560 },
};

export const IMAGE_EXTENSIONS = [".jpg", ".jpeg", ".png", ".webp", ".gif", ".bmp"] as const;

export const acceptsExtension = (name: string, extensions: readonly string[]) => {
  const lower = name.toLowerCase();
  return extensions.some((extension) => lower.endsWith(extension));
};

export function scaledSize(width: number, height: number, longestSide: number): { width: number; height: number } {
  const factor = Math.min(1, longestSide / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

const EXTENSION_BY_TYPE: Record<string, string> = { "image/webp": "webp", "image/jpeg": "jpg", "image/png": "png" };

// The saved name of a compressed file: the chosen name without its last extension.
export function compressedName(fileName: string, extension: string): string {
  const dot = fileName.lastIndexOf(".");
  const base = dot > 0 ? fileName.slice(0, dot) : fileName;
  return `${base}-compressed.${extension}`;
}

// Named by what the encoder really produced, not by what was asked for.
export const compressedImageName = (fileName: string, outputType: string) => compressedName(fileName, EXTENSION_BY_TYPE[outputType] ?? "jpg");

export interface CompressedImage {
  blob: Blob;
  originalBytes: number;
  compressedBytes: number;
  width: number;
  height: number;
}

export const canvasBlob = (canvas: HTMLCanvasElement, type: string, quality?: number) =>
  new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality));

function loadImage(file: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(file);
  return new Promise<HTMLImageElement>((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Could not read this image file."));
    image.src = url;
  }).finally(() => URL.revokeObjectURL(url));
}

export async function compressImage(file: File, level: CompressionLevelId): Promise<CompressedImage> {
  const settings = IMAGE_SETTINGS[level];
  const image = await loadImage(file);
  if (image.naturalWidth === 0 || image.naturalHeight === 0) throw new Error("Could not read this image file.");
  const { width, height } = scaledSize(image.naturalWidth, image.naturalHeight, settings.longestSide);
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas rendering isn't supported in this browser.");
  context.imageSmoothingQuality = "high";
  context.drawImage(image, 0, 0, width, height);

  let blob: Blob | null = null;
  if (file.type === "image/png" || file.type === "image/gif") {
    // WEBP keeps the transparency that JPEG would lose; the canvas here has no
    // WEBP encoder, so libwebp in a worker encodes it.
    const webp = webpImage(context.getImageData(0, 0, width, height));
    try {
      blob = await webp.encode(settings.quality);
    } finally {
      webp.dispose();
    }
  } else {
    // JPEG has no alpha: transparent parts become white, not black.
    context.globalCompositeOperation = "destination-over";
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
    context.globalCompositeOperation = "source-over";
    blob = await canvasBlob(canvas, "image/jpeg", settings.quality);
  }
  if (!blob || blob.size === 0) throw new Error("Compression failed.");
  return { blob, originalBytes: file.size, compressedBytes: blob.size, width, height };
}
