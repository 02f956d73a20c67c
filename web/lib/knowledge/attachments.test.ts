import { expect, test } from "vitest";
import { inlineKindFor } from "./attachments";

test.each([
  ["image/png", "a.png", "image"],
  ["", "photo.JPG", "image"],
  ["image/svg+xml", "logo.svg", null],
  ["", "logo.svg", null],
  ["application/pdf", "r.pdf", "pdf"],
  ["application/octet-stream", "r.pdf", "pdf"],
  ["video/webm", "clip.webm", "video"],
  ["audio/mpeg", "note.mp3", "audio"],
  ["text/plain", "n.txt", "text"],
  ["application/octet-stream", "run.log", "text"],
  ["text/html", "page.html", null],
  ["text/plain", "page.html", "text"],
  ["", "page.html", null],
  ["application/xhtml+xml", "x.xhtml", null],
  ["application/zip", "a.zip", null],
] as const)("%s %s opens as %s", (mimeType, name, kind) => {
  expect(inlineKindFor(mimeType, name)).toBe(kind);
});
