import { readFile } from "node:fs/promises";
import { afterEach, expect, test, vi } from "vitest";
import { PDF_FONT_DIR } from "@/scripts/pdf-fonts.mjs";
import { fetchPdfFont, loadPdfFont, setPdfFontSource } from "./fonts";

const fromDisk = async (file: string) => new Uint8Array(await readFile(`${PDF_FONT_DIR}/${file}`));

afterEach(() => {
  vi.unstubAllGlobals();
  setPdfFontSource(fromDisk);
});

test("a font that fails to load rejects with the file and status, and the next report tries again", async () => {
  vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 404, statusText: "Not Found" })));
  setPdfFontSource(fetchPdfFont);
  await expect(loadPdfFont("DejaVuSansCondensed.ttf")).rejects.toThrow("Couldn't load the PDF font DejaVuSansCondensed.ttf: 404 Not Found");
  expect(fetch).toHaveBeenCalledWith("/fonts/pdf/DejaVuSansCondensed.ttf");

  const bytes = await fromDisk("DejaVuSansCondensed.ttf");
  vi.stubGlobal("fetch", vi.fn(async () => new Response(bytes)));
  const font = await loadPdfFont("DejaVuSansCondensed.ttf");
  // A TrueType file, as a binary string the PDF library takes.
  expect([font.length, font.slice(0, 4)]).toEqual([bytes.length, "\u0000\u0001\u0000\u0000"]);
  await loadPdfFont("DejaVuSansCondensed.ttf");
  expect(fetch).toHaveBeenCalledTimes(1);
});
