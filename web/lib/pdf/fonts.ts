// The fonts every PDF draws with: DejaVu Sans Condensed (about as wide as
// the standard Helvetica the layout was made for) for Latin, Greek, Cyrillic,
// Arabic, Hebrew and many signs; Droid Sans Fallback for Chinese and Japanese, loaded
// only when the text needs a glyph that DejaVu lacks.
export const PDF_FONT = "TevarionSans";
export const PDF_FALLBACK_FONT = "TevarionFallback";

export const PDF_FONT_FILES = {
  regular: "DejaVuSansCondensed.ttf",
  bold: "DejaVuSansCondensed-Bold.ttf",
  fallback: "DroidSansFallbackFull.ttf",
} as const;

export type PdfFontFile = (typeof PDF_FONT_FILES)[keyof typeof PDF_FONT_FILES];
export type PdfFontSource = (file: PdfFontFile) => Promise<Uint8Array>;

const FONT_PATH = "/fonts/pdf/";

export async function fetchPdfFont(file: PdfFontFile): Promise<Uint8Array> {
  const response = await fetch(FONT_PATH + file);
  if (!response.ok) throw new Error(`Couldn't load the PDF font ${file}: ${response.status} ${response.statusText}`.trim());
  return new Uint8Array(await response.arrayBuffer());
}

let source: PdfFontSource = fetchPdfFont;
const loaded = new Map<PdfFontFile, Promise<string>>();

// Tests and tools outside the page read the files from disk.
export function setPdfFontSource(next: PdfFontSource): void {
  source = next;
  loaded.clear();
}

// The PDF library takes fonts as binary strings.
function binaryString(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += 0x8000) parts.push(String.fromCharCode(...bytes.subarray(start, start + 0x8000)));
  return parts.join("");
}

// Fetched once per page load and kept; a failure is not kept, so the next
// report tries again.
export function loadPdfFont(file: PdfFontFile): Promise<string> {
  let font = loaded.get(file);
  if (!font) {
    font = source(file).then(binaryString);
    font.catch(() => loaded.delete(file));
    loaded.set(file, font);
  }
  return font;
}
