export * from "./constants";
export * from "./kit";
export * from "./table";
export { loadLogoDataUrl } from "./logo";
export { createPdfDocument, createReportContext } from "./document";
