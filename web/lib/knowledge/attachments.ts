import type { FileAttachment } from "@/lib/types/knowledge";

export type InlineKind = "image" | "pdf" | "video" | "audio" | "text";

// How a file is shown inside the app: the kind picks the viewer and the type
// the blob is given, so the engine never renders it as anything else.
export interface InlineView {
  kind: InlineKind;
  type: string;
}

// Only kinds whose content can't run anything. HTML, SVG and the rest would be
// same-origin with the app once opened from an object URL, so they are only
// ever downloaded.
const RASTER_IMAGES = new Set(["image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/avif"]);
const TEXT_TYPES = new Set(["text/plain", "text/csv", "text/markdown", "application/json"]);
const MEDIA_TYPE = /^(video|audio)\/[a-z0-9][a-z0-9.+-]*$/;

const BY_EXTENSION: Record<string, InlineView> = {
  png: { kind: "image", type: "image/png" },
  jpg: { kind: "image", type: "image/jpeg" },
  jpeg: { kind: "image", type: "image/jpeg" },
  gif: { kind: "image", type: "image/gif" },
  webp: { kind: "image", type: "image/webp" },
  bmp: { kind: "image", type: "image/bmp" },
  avif: { kind: "image", type: "image/avif" },
  pdf: { kind: "pdf", type: "application/pdf" },
  mp4: { kind: "video", type: "video/mp4" },
  m4v: { kind: "video", type: "video/mp4" },
  webm: { kind: "video", type: "video/webm" },
  mov: { kind: "video", type: "video/quicktime" },
  mkv: { kind: "video", type: "video/x-matroska" },
  ogv: { kind: "video", type: "video/ogg" },
  mp3: { kind: "audio", type: "audio/mpeg" },
  wav: { kind: "audio", type: "audio/wav" },
  ogg: { kind: "audio", type: "audio/ogg" },
  oga: { kind: "audio", type: "audio/ogg" },
  m4a: { kind: "audio", type: "audio/mp4" },
  flac: { kind: "audio", type: "audio/flac" },
  txt: { kind: "text", type: "text/plain" },
  log: { kind: "text", type: "text/plain" },
  md: { kind: "text", type: "text/plain" },
  csv: { kind: "text", type: "text/plain" },
  json: { kind: "text", type: "text/plain" },
};

// Names that mark a page or a document that can hold script.
const ACTIVE_EXTENSIONS = new Set(["html", "htm", "shtml", "xhtml", "xht", "mht", "mhtml", "svg", "svgz", "xml", "xsl", "xslt", "js", "mjs"]);

function extensionOf(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  return dot < 0 ? "" : fileName.slice(dot + 1).toLowerCase();
}

// What the stored type says; undefined when it says nothing, null when it
// names something that is never shown inline.
function viewOfType(type: string): InlineView | null | undefined {
  if (type === "" || type === "application/octet-stream") return undefined;
  if (RASTER_IMAGES.has(type)) return { kind: "image", type };
  if (type === "application/pdf") return { kind: "pdf", type };
  if (MEDIA_TYPE.test(type)) return { kind: type.startsWith("video/") ? "video" : "audio", type };
  if (TEXT_TYPES.has(type)) return { kind: "text", type: "text/plain" };
  return null;
}

// The stored type and the name's extension must agree on the kind; a file
// either of them marks as something else is downloaded, never shown.
export function inlineViewFor(mimeType: string, fileName: string): InlineView | null {
  const byType = viewOfType(mimeType.toLowerCase().split(";")[0].trim());
  const extension = extensionOf(fileName);
  const byName = Object.hasOwn(BY_EXTENSION, extension) ? BY_EXTENSION[extension] : undefined;
  if (byType === null) return null;
  if (byType === undefined) return byName ?? null;
  if (byName === undefined) return ACTIVE_EXTENSIONS.has(extension) ? null : byType;
  if (byName.kind !== byType.kind) return null;
  return byName.kind === "text" ? byName : byType;
}

export function attachmentRecord(id: string, file: File, thumbnailDataUrl: string | null): FileAttachment {
  return { id, name: file.name, mimeType: file.type || "application/octet-stream", size: file.size, thumbnailDataUrl };
}

// The desktop's file drags show only as a list of links until they are dropped.
export function carriesFiles(event: { dataTransfer: DataTransfer }): boolean {
  return Array.from(event.dataTransfer.types).some((type) => type === "Files" || type === "text/uri-list");
}
