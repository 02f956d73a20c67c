import { typedBlob } from "@/lib/evidence/media";
import type { FileAttachment } from "@/lib/types/knowledge";

export type InlineKind = "image" | "pdf" | "video" | "audio" | "text";

// Files whose content can't run anything when shown. HTML, SVG and the rest
// are same-origin with the app once opened from an object URL, so they are
// only ever downloaded.
const RASTER_IMAGES = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/avif"]);
const TEXT_TYPES = new Set(["text/plain", "text/csv", "text/markdown", "application/json"]);
const TEXT_EXTENSIONS = new Set(["txt", "log", "md", "csv", "json"]);

export function inlineKindFor(mimeType: string, fileName: string): InlineKind | null {
  const type = typedBlob(new Blob(), mimeType, fileName).type.toLowerCase().split(";")[0].trim();
  if (RASTER_IMAGES.has(type)) return "image";
  if (type === "application/pdf") return "pdf";
  if (type.startsWith("video/")) return "video";
  if (type.startsWith("audio/")) return "audio";
  if (TEXT_TYPES.has(type)) return "text";
  const extension = fileName.includes(".") ? fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase() : "";
  if (extension === "pdf") return "pdf";
  if ((type === "" || type === "application/octet-stream") && TEXT_EXTENSIONS.has(extension)) return "text";
  return null;
}

export function attachmentRecord(id: string, file: File, thumbnailDataUrl: string | null): FileAttachment {
  return { id, name: file.name, mimeType: file.type || "application/octet-stream", size: file.size, thumbnailDataUrl };
}

// The desktop's file drags show only as a list of links until they are dropped.
export function carriesFiles(event: { dataTransfer: DataTransfer }): boolean {
  return Array.from(event.dataTransfer.types).some((type) => type === "Files" || type === "text/uri-list");
}
