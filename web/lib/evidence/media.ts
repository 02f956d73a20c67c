import type { EvidenceKind } from "@/lib/types/evidence";

const EXTENSIONS: ReadonlyArray<[EvidenceKind, ReadonlySet<string>]> = [
  ["image", new Set(["jpg", "jpeg", "png", "gif", "webp", "bmp", "svg", "heic", "heif", "avif"])],
  ["video", new Set(["mp4", "mov", "mkv", "avi", "webm", "flv", "wmv", "m4v", "3gp"])],
  ["document", new Set(["pdf", "doc", "docx", "txt", "md", "rtf", "csv", "xls", "xlsx", "ppt", "pptx", "log", "json"])],
];

// The text after the last "."; a name without one is its own extension.
function extensionOf(fileName: string): string {
  return fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
}

export function evidenceKindFor(mimeType: string, fileName?: string): EvidenceKind {
  const type = mimeType.toLowerCase();
  if (type.startsWith("image/")) return "image";
  if (type.startsWith("video/")) return "video";
  if (type === "application/pdf" || type.startsWith("text/") || type.includes("document")) return "document";
  if (fileName !== undefined) {
    const extension = extensionOf(fileName);
    for (const [kind, extensions] of EXTENSIONS) if (extensions.has(extension)) return kind;
  }
  return "other";
}

// Thumbnails are images this app drew; one from a record that is anything
// else (a remote address, a page, SVG) is not shown.
const THUMBNAIL_URL = /^data:image\/(?:jpeg|png|webp|gif);base64,[A-Za-z0-9+/=]*$/;

export function shownThumbnail(url: string | null | undefined): string | null {
  return typeof url === "string" && THUMBNAIL_URL.test(url) ? url : null;
}

export const THUMBNAIL_MAX_SIDE = 160;
export const THUMBNAIL_QUALITY = 0.7;
// A video whose seek never finishes (a broken or endless stream) gives up
// after this long instead of holding up the upload.
export const VIDEO_LOAD_TIMEOUT_MS = 10_000;
const VIDEO_FRAME_TIME_S = 0.5;

export interface MediaDimensions {
  width: number;
  height: number;
}

// Longest side at most 160 px, never enlarged, never below one pixel.
export function thumbnailSize(width: number, height: number): MediaDimensions {
  const scale = Math.min(1, THUMBNAIL_MAX_SIDE / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// The frame a video thumbnail shows: half a second in, or the middle of a
// shorter clip. Streams without a known length (recorded WebM reports
// Infinity, a broken one NaN) take the half second or the start.
export function videoFrameTime(duration: number): number {
  if (Number.isNaN(duration) || duration <= 0) return 0;
  return Math.min(VIDEO_FRAME_TIME_S, duration / 2);
}

// Media elements need a typed blob; files from the store or without a type
// get one from their name.
const MEDIA_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  svg: "image/svg+xml",
  avif: "image/avif",
  heic: "image/heic",
  heif: "image/heif",
  mp4: "video/mp4",
  m4v: "video/mp4",
  mov: "video/quicktime",
  mkv: "video/x-matroska",
  webm: "video/webm",
  avi: "video/x-msvideo",
  "3gp": "video/3gpp",
};

export function typedBlob(blob: Blob, mimeType: string, fileName: string): Blob {
  const type = mimeType !== "" && mimeType !== "application/octet-stream" ? mimeType : (MEDIA_TYPES[extensionOf(fileName)] ?? "");
  if (type === "" || blob.type === type) return blob;
  return new Blob([blob], { type });
}

interface LoadedMedia {
  source: CanvasImageSource;
  width: number;
  height: number;
}

function loadImage(url: string): Promise<LoadedMedia> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ source: image, width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error("Could not read this image file."));
    image.src = url;
  });
}

function loadVideo(url: string): Promise<LoadedMedia> {
  return new Promise((resolve, reject) => {
    const video = document.createElement("video");
    const failed = () => finish(new Error("Could not read this video file."));
    const timer = setTimeout(failed, VIDEO_LOAD_TIMEOUT_MS);
    function finish(error?: Error) {
      clearTimeout(timer);
      video.onloadedmetadata = video.onseeked = video.onloadeddata = video.onerror = null;
      if (error) {
        video.removeAttribute("src");
        video.load();
        reject(error);
      } else {
        resolve({ source: video, width: video.videoWidth, height: video.videoHeight });
      }
    }
    const frameReady = () => {
      // A seek can end before the frame is decoded.
      if (video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA) finish();
      else video.onloadeddata = () => finish();
    };
    video.muted = true;
    video.playsInline = true;
    video.preload = "auto";
    video.onerror = failed;
    video.onloadedmetadata = () => {
      video.onseeked = frameReady;
      try {
        video.currentTime = videoFrameTime(video.duration);
      } catch {
        failed();
      }
    };
    video.src = url;
  });
}

function draw({ source, width, height }: LoadedMedia): string {
  const size = thumbnailSize(width, height);
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas rendering isn't supported in this browser.");
  context.drawImage(source, 0, 0, size.width, size.height);
  const url = canvas.toDataURL("image/jpeg", THUMBNAIL_QUALITY);
  // An engine without a JPEG encoder hands back PNG or nothing.
  if (!url.startsWith("data:image/jpeg")) throw new Error("Canvas rendering isn't supported in this browser.");
  return url;
}

export interface MediaFacts {
  thumbnailDataUrl: string | null;
  width: number | null;
  height: number | null;
}

const NO_FACTS: MediaFacts = Object.freeze({ thumbnailDataUrl: null, width: null, height: null });

// The thumbnail and the pixel size from one load of the file. Any failure
// leaves the part it hit null.
export async function readMediaFacts(file: Blob, kind: EvidenceKind, fileName = file instanceof File ? file.name : ""): Promise<MediaFacts> {
  if (kind !== "image" && kind !== "video") return NO_FACTS;
  let url: string;
  try {
    url = URL.createObjectURL(typedBlob(file, file.type, fileName));
  } catch {
    return NO_FACTS;
  }
  let media: LoadedMedia | undefined;
  try {
    media = await (kind === "image" ? loadImage(url) : loadVideo(url));
    if (!(media.width > 0 && media.height > 0)) return NO_FACTS;
    let thumbnailDataUrl: string | null = null;
    try {
      thumbnailDataUrl = draw(media);
    } catch {
      thumbnailDataUrl = null;
    }
    return { thumbnailDataUrl, width: media.width, height: media.height };
  } catch {
    return NO_FACTS;
  } finally {
    URL.revokeObjectURL(url);
    // Lets the engine drop the decoder at once rather than at collection.
    if (media?.source instanceof HTMLVideoElement) {
      media.source.removeAttribute("src");
      media.source.load();
    }
  }
}

export async function generateThumbnail(file: Blob, kind: EvidenceKind): Promise<string | null> {
  return (await readMediaFacts(file, kind)).thumbnailDataUrl;
}

export async function getMediaDimensions(file: Blob, kind: EvidenceKind): Promise<MediaDimensions | null> {
  const { width, height } = await readMediaFacts(file, kind);
  return width !== null && height !== null ? { width, height } : null;
}
