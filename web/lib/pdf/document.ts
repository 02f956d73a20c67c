import { jsPDF } from "jspdf";
import type { PdfReportContext } from "./kit";

// A fresh A4 document in points; the caller draws the first header band.
export function createReportContext(options: Omit<PdfReportContext, "doc">): PdfReportContext {
  return { doc: new jsPDF({ unit: "pt", format: "a4" }), ...options };
}
