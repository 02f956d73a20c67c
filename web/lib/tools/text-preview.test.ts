import { describe, expect, test } from "vitest";
import { previewNote, previewText } from "./text-preview";

describe("previewText", () => {
  test.each([
    { what: "a text within the limit is whole", text: "ab\ncd", limit: 10, shown: "ab\ncd" },
    { what: "a long text is cut at the last line end before the limit", text: "abcd\nefgh\nijkl", limit: 12, shown: "abcd\nefgh" },
    { what: "a line end far back is not used", text: "a\nbcdefghijkl", limit: 10, shown: "a\nbcdefghi" },
    { what: "a surrogate pair is never split", text: "abcdefghi😀xyz", limit: 10, shown: "abcdefghi" },
  ])("$what", ({ text, limit, shown }) => {
    expect(previewText(text, limit)).toEqual({ text: shown, total: text.length });
  });

  test("the note tells the shown size against the whole, and is absent for a whole text", () => {
    const text = "x".repeat(3_000_000);
    expect(previewNote(previewText(text))).toBe("Showing the first 19.5 KB of 2.86 MB.");
    expect(previewNote(previewText("{}"))).toBeNull();
  });
});
