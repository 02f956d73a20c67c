import { describe, expect, test } from "vitest";
import { createReportContext, drawReportTable } from "./index";
import { readPageTexts } from "./testing/read-pdf";
import { visualOrder, wrapParagraph } from "./unicode-text";

describe("visual order of a line", () => {
  test.each([
    { what: "left-to-right text stays", line: "Pay (1) café", visual: "Pay (1) café" },
    { what: "a Hebrew line is reversed", line: "שלום עולם", visual: "םלוע םולש" },
    { what: "Hebrew inside a Latin line is reversed in place", line: "Note: שלום עולם (1) end", visual: "Note: םלוע םולש (1) end" },
    { what: "numbers and Latin inside a Hebrew line keep their order", line: "שלום 12 abc", visual: "12 abc םולש" },
    { what: "brackets of right-to-left text are mirrored", line: "שלום (עולם)", visual: "(םלוע) םולש" },
  ])("$what", ({ line, visual }) => {
    expect(visualOrder(line)).toBe(visual);
  });
});

describe("wrapping a paragraph", () => {
  const perChar = (text: string) => [...text].length;
  test.each([
    { what: "words wrap at spaces", text: "aaaa bbbb cccc", lines: ["aaaa bbbb", "cccc"] },
    { what: "a token longer than a line is broken into full lines", text: "x".repeat(25), lines: ["x".repeat(10), "x".repeat(10), "x".repeat(5)] },
    { what: "a long token first fills the line it starts on", text: `ab ${"y".repeat(12)}`, lines: [`ab ${"y".repeat(7)}`, "y".repeat(5)] },
    { what: "text without spaces (CJK) breaks between characters", text: "日本語の文章を書きます", lines: ["日本語の文章を書きま", "す"] },
    { what: "an empty paragraph is one empty line", text: "", lines: [""] },
  ])("$what", ({ text, lines }) => {
    expect(wrapParagraph(text, 10, perChar)).toEqual(lines);
  });
});

test("text drawn directly and by a table is stored in visual order once, whatever options the caller passes", async () => {
  const ctx = await createReportContext({ logo: null, headerMeta: "", footerSubtitle: "" }, "");
  ctx.doc.text("שלום עולם", 40, 100);
  // The table passes direction options of its own to every text call.
  drawReportTable(ctx, { startY: 120, head: ["A", "B"], body: [["שלום עולם", "x"]] });
  expect(readPageTexts(ctx.doc)[0].map((run) => run.text)).toEqual(["םלוע םולש", "A", "B", "םלוע םולש", "x"]);
});
