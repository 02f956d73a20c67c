import { describe, expect, test } from "vitest";
import { HEAD_CHARS, HOLD_CHARS, heldNote, joinHeld, overfullEdit, pasteEdit } from "./held-text";

// A long paste with a line end every 80 characters, so the head is cut at one.
const lines = (count: number, mark = "x") => Array.from({ length: count }, (_, i) => `${mark}${String(i).padStart(78, "0")}`).join("\n");
const BIG = lines(5_000); // 404,999 characters
const OTHER = lines(4_000, "y");

// The box and held part after a sequence of edits, as the hook applies them.
interface Box {
  head: string;
  rest: string;
}

function paste(box: Box, start: number, end: number, text: string): Box {
  const edit = pasteEdit(box.head, box.rest, start, end, text);
  if (edit === null) return { head: box.head.slice(0, start) + text + box.head.slice(end), rest: box.rest };
  return { head: edit.head, rest: edit.rest };
}

const type = (box: Box, at: number, text: string): Box => ({ head: box.head.slice(0, at) + text + box.head.slice(at), rest: box.rest });

describe("pasteEdit", () => {
  test("a paste that fits is left to the box", () => {
    expect(pasteEdit("ab", "", 1, 1, "x".repeat(HOLD_CHARS - 2))).toBeNull();
  });

  test("a long paste puts a head in the box, cut at a line end, and holds the rest", () => {
    const edit = pasteEdit("", "", 0, 0, BIG)!;
    expect(edit.head.length).toBeLessThanOrEqual(HEAD_CHARS);
    expect(edit.head.length).toBeGreaterThan(HEAD_CHARS - 80);
    expect(edit.rest.startsWith("\n")).toBe(true);
    expect(edit.head + edit.rest).toBe(BIG);
    expect(edit.caret).toBe(edit.head.length);
  });

  test("edits in the head and the held rest make the whole text", () => {
    let box = paste({ head: "", rest: "" }, 0, 0, BIG);
    box = type(box, 0, "[");
    box = type(box, 10, "!");
    box = { head: box.head.slice(0, 5) + box.head.slice(6), rest: box.rest };
    const expected = "[" + BIG.slice(0, 4) + BIG.slice(5, 9) + "!" + BIG.slice(9);
    expect(joinHeld(box.head, box.rest)).toBe(expected);
  });

  test("a paste in the middle of the head goes in at the caret, before the held rest", () => {
    const first = paste({ head: "", rest: "" }, 0, 0, BIG);
    const edit = pasteEdit(first.head, first.rest, 100, 120, OTHER)!;
    expect(edit.head + edit.rest).toBe(BIG.slice(0, 100) + OTHER + BIG.slice(120));
    expect(edit.head.length).toBeLessThanOrEqual(HEAD_CHARS);
    // The caret would land after the pasted text, past the head: it stays at the head's end.
    expect(edit.caret).toBe(edit.head.length);
  });

  test("a short paste in the middle of the head is the box's, and the held rest stays", () => {
    const box = paste(paste({ head: "", rest: "" }, 0, 0, BIG), 3, 3, "abc");
    expect(joinHeld(box.head, box.rest)).toBe(BIG.slice(0, 3) + "abc" + BIG.slice(3));
  });

  test.each([
    { what: "a second long paste over the whole box replaces the held rest too", text: OTHER, expected: OTHER },
    { what: "a short paste over the whole box replaces the held rest too", text: "{}", expected: "{}" },
  ])("$what", ({ text, expected }) => {
    const first = paste({ head: "", rest: "" }, 0, 0, BIG);
    const box = paste(first, 0, first.head.length, text);
    expect(joinHeld(box.head, box.rest)).toBe(expected);
  });

  test("a paste into the emptied box of a held paste replaces it", () => {
    const first = paste({ head: "", rest: "" }, 0, 0, BIG);
    const box = paste({ head: "", rest: first.rest }, 0, 0, OTHER);
    expect(joinHeld(box.head, box.rest)).toBe(OTHER);
  });

  test("a long paste at the end of a typed text follows it", () => {
    const edit = pasteEdit("[", "", 1, 1, BIG)!;
    expect(edit.head + edit.rest).toBe("[" + BIG);
  });

  test("the head never splits a surrogate pair", () => {
    const text = "a".repeat(HEAD_CHARS - 1) + "😀".repeat(HOLD_CHARS);
    const edit = pasteEdit("", "", 0, 0, text)!;
    expect(edit.head).toBe("a".repeat(HEAD_CHARS - 1));
    expect(edit.head + edit.rest).toBe(text);
  });
});

describe("overfullEdit", () => {
  test("a box that came to hold too much is cut, before what was held already", () => {
    expect(overfullEdit("x".repeat(HOLD_CHARS), "")).toBeNull();
    const edit = overfullEdit(BIG, "tail")!;
    expect(edit.head.length).toBeLessThanOrEqual(HEAD_CHARS);
    expect(edit.head + edit.rest).toBe(BIG + "tail");
  });
});

test("the note tells how much is held", () => {
  expect(heldNote("x".repeat(9_600_000))).toBe("Showing the start of a long paste for editing; 9.16 MB more are kept after it as pasted.");
});
