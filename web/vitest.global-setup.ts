import { copyPdfFonts } from "./scripts/pdf-fonts.mjs";

// PDF tests embed the same font files as the export.
export default function setup(): void {
  copyPdfFonts();
}
