import { expect, test } from "vitest";
import { inlineViewFor } from "./attachments";

test.each([
  ["image/png", "a.png", "image", "image/png"],
  ["", "photo.JPG", "image", "image/jpeg"],
  ["image/png", "Screenshot 2024.01.02", "image", "image/png"],
  ["image/svg+xml", "logo.svg", null, null],
  ["", "logo.svg", null, null],
  ["application/pdf", "r.pdf", "pdf", "application/pdf"],
  ["application/octet-stream", "r.pdf", "pdf", "application/pdf"],
  ["video/webm", "clip.webm", "video", "video/webm"],
  ["audio/mpeg", "note.mp3", "audio", "audio/mpeg"],
  ["text/plain", "n.txt", "text", "text/plain"],
  ["application/json", "data.json", "text", "text/plain"],
  ["application/octet-stream", "run.log", "text", "text/plain"],
  ["text/html", "page.html", null, null],
  ["", "page.html", null, null],
  ["application/xhtml+xml", "x.xhtml", null, null],
  ["application/zip", "a.zip", null, null],
  // A record's type and its name disagreeing is how a page passes for a PDF.
  ["text/html", "invoice.pdf", null, null],
  ["TEXT/HTML; charset=utf-8", "invoice.pdf", null, null],
  ["application/xhtml+xml", "invoice.pdf", null, null],
  ["image/svg+xml", "invoice.pdf", null, null],
  ["image/svg+xml", "chart.png", null, null],
  ["text/plain", "page.html", null, null],
  ["image/png", "invoice.pdf", null, null],
  ["application/pdf", "photo.png", null, null],
  ["video/mp4", "clip.mp3", null, null],
  ["video/mp4\"><x", "clip", null, null],
] as const)("%s %s opens as %s", (mimeType, name, kind, type) => {
  const view = inlineViewFor(mimeType, name);
  expect(view && view.kind).toBe(kind);
  expect(view && view.type).toBe(type);
});
