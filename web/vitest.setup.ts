import { cleanup, configure } from "@testing-library/react";
import { readFile } from "node:fs/promises";
import { afterEach } from "vitest";
import { setPdfFontSource } from "./lib/pdf/fonts";
import { PDF_FONT_DIR } from "./scripts/pdf-fonts.mjs";

// findBy and waitFor give up after 1 s by default, which a loaded runner can
// pass while a page is still rendering; a real fault still fails, only later.
configure({ asyncUtilTimeout: 5_000 });

// Testing Library only cleans up by itself when test globals are on.
afterEach(() => {
  if (typeof document !== "undefined") cleanup();
  if (typeof localStorage !== "undefined") localStorage.clear();
});

// The page fetches the PDF fonts from the export; tests read the same files.
setPdfFontSource(async (file) => new Uint8Array(await readFile(`${PDF_FONT_DIR}/${file}`)));
