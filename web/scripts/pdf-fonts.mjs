// Copies the fonts that PDFs embed from the system's font packages into the
// static export, where a report fetches them only when it is made.
import { copyFileSync, existsSync, mkdirSync, statSync, utimesSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const PDF_FONT_DIR = join(dirname(fileURLToPath(import.meta.url)), "..", "public", "fonts", "pdf");

// Debian's fonts-dejavu-extra and fonts-droid-fallback, both TrueType outlines
// (the PDF library embeds no CFF fonts).
export const PDF_FONT_SOURCES = {
  "DejaVuSansCondensed.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
  "DejaVuSansCondensed-Bold.ttf": "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
  "DroidSansFallbackFull.ttf": "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

export function copyPdfFonts() {
  mkdirSync(PDF_FONT_DIR, { recursive: true });
  for (const [name, source] of Object.entries(PDF_FONT_SOURCES)) {
    if (!existsSync(source)) throw new Error(`Couldn't copy PDF font ${source}: No such file or directory (run scripts/setup.sh)`);
    const target = join(PDF_FONT_DIR, name);
    const from = statSync(source);
    if (existsSync(target) && statSync(target).size === from.size) continue;
    copyFileSync(source, target);
    // The source's time, so an unchanged font never looks like a new source to the build.
    utimesSync(target, from.atime, from.mtime);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) copyPdfFonts();
