// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import {
  evidenceKindFor,
  generateThumbnail,
  getMediaDimensions,
  readMediaFacts,
  shownThumbnail,
  thumbnailSize,
  typedBlob,
  VIDEO_LOAD_TIMEOUT_MS,
  videoFrameTime,
} from "./media";

describe("shownThumbnail", () => {
  test.each([
    ["a drawn JPEG", "data:image/jpeg;base64,/9j/4A==", "data:image/jpeg;base64,/9j/4A=="],
    ["a PNG", "data:image/png;base64,iVBORw0=", "data:image/png;base64,iVBORw0="],
    ["a remote address that would report the view", "https://tracker.example/pixel.png", null],
    ["a script address", "javascript:alert(1)", null],
    ["an SVG document", "data:image/svg+xml;base64,PHN2Zz4=", null],
    ["a page", "data:text/html;base64,PHNjcmlwdD4=", null],
    ["text after the data", "data:image/png;base64,AA\" onerror=\"x", null],
    ["nothing", null, null],
  ])("%s", (_, url, shown) => {
    expect(shownThumbnail(url)).toBe(shown);
  });
});

describe("evidenceKindFor", () => {
  test.each([
    ["an SVG by its type", "image/svg+xml", "logo.svg", "image"],
    ["an image type beats a document name", "image/png", "notes.txt", "image"],
    ["a video type", "video/webm", "clip", "video"],
    ["a PDF type", "application/pdf", "x", "document"],
    ["any text type", "text/plain", "report", "document"],
    ["an .xlsx workbook by its type", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "a.bin", "document"],
    ["no type, name in upper case", "", "Report.PDF", "document"],
    ["no type, image name", "", "shot.JPEG", "image"],
    ["no type, video name", "", "screen.mkv", "video"],
    ["octet-stream with an unknown extension", "application/octet-stream", "trace.har", "other"],
    ["octet-stream with a known extension", "application/octet-stream", "run.log", "document"],
    ["a name without a dot is its own extension", "", "json", "document"],
    ["no type, no name", "", undefined, "other"],
    ["a dot at the end leaves an empty extension", "", "archive.", "other"],
  ])("%s: %s + %s gives %s", (_, mimeType, fileName, kind) => {
    expect(evidenceKindFor(mimeType, fileName)).toBe(kind);
  });
});

describe("thumbnail size and frame time", () => {
  test.each([
    ["a 4000 x 3000 photo", 4000, 3000, 160, 120],
    ["a portrait photo", 3000, 4000, 120, 160],
    ["a small image is never enlarged", 100, 50, 100, 50],
    ["exactly 160 wide", 160, 90, 160, 90],
    ["a sliver keeps one pixel", 1, 1000, 1, 160],
    ["rounding", 1000, 333, 160, 53],
  ])("%s: %i x %i gives %i x %i", (_, width, height, thumbWidth, thumbHeight) => {
    expect(thumbnailSize(width, height)).toEqual({ width: thumbWidth, height: thumbHeight });
  });

  test.each([
    ["a long clip", 12, 0.5],
    ["a 0.4 s clip shows its middle", 0.4, 0.2],
    ["a clip of one second", 1, 0.5],
    ["an endless stream", Infinity, 0.5],
    ["an unknown length", NaN, 0],
    ["no length", 0, 0],
  ])("%s: duration %d seeks to %d", (_, duration, time) => {
    expect(videoFrameTime(duration)).toBe(time);
  });
});

describe("media that cannot be read", () => {
  afterEach(() => vi.useRealTimers());

  test.each(["document", "other"] as const)("a %s gives neither thumbnail nor size", async (kind) => {
    const file = new File(["%PDF"], "a.pdf", { type: "application/pdf" });
    expect(await generateThumbnail(file, kind)).toBeNull();
    expect(await getMediaDimensions(file, kind)).toBeNull();
  });

  test("a video that never finishes seeking gives null after the timeout instead of hanging", async () => {
    vi.useFakeTimers();
    // This engine loads no media at all, like a stream that never seeks.
    const facts = readMediaFacts(new File([new Uint8Array(64)], "clip.webm", { type: "video/webm" }), "video");
    let settled = false;
    void facts.then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(VIDEO_LOAD_TIMEOUT_MS - 100);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(await facts).toEqual({ thumbnailDataUrl: null, width: null, height: null });
  });
});

describe("typedBlob", () => {
  test.each([
    ["keeps a real type", "video/webm", "a.bin", "video/webm"],
    ["names the type of an untyped video", "", "clip.WEBM", "video/webm"],
    ["names the type of an octet-stream image", "application/octet-stream", "shot.png", "image/png"],
    ["leaves an unknown file untyped", "", "trace.har", ""],
  ])("%s", (_, mimeType, name, expected) => {
    expect(typedBlob(new Blob(["x"]), mimeType, name).type).toBe(expected);
  });
});
