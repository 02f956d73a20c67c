export const PDF_FONT_DIR: string;
export const PDF_FONT_SOURCES: Readonly<Record<string, string>>;
export function copyPdfFonts(): void;
