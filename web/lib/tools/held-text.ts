import { formatFileSize } from "@/lib/format";
import { previewText } from "./text-preview";

// A text box of megabytes takes the engine seconds to show and most of a
// second per typed key, so a paste this long never goes into the box whole:
// the box gets an editable head and the rest is held aside. The tool works on
// the box's text followed by the held rest.
export const HOLD_CHARS = 200_000;

// What the box keeps of a held paste for editing: a hundred lines or so,
// which the engine lays out within a frame and edits at once (20,000
// characters of wrapped prose took a tenth of a second).
export const HEAD_CHARS = 10_000;

export interface HeldEdit {
  // The box's new text.
  head: string;
  // What follows it, held out of the box.
  rest: string;
  // Where the caret goes in the box.
  caret: number;
}

// The box's text and held rest after `pasted` replaces the box's selection
// [start, end), or null when the paste is the box's own business (the result
// fits, and nothing held is replaced). With the whole box selected, a paste
// replaces the held rest too: to the user that is selecting all.
export function pasteEdit(box: string, rest: string, start: number, end: number, pasted: string): HeldEdit | null {
  const replacesAll = rest !== "" && start === 0 && end === box.length;
  const result = box.slice(0, start) + pasted + box.slice(end);
  const caret = start + pasted.length;
  if (result.length <= HOLD_CHARS) return replacesAll ? { head: result, rest: "", caret } : null;
  return split(result + (replacesAll ? "" : rest), caret);
}

// A box that came to hold too much some other way (a drop, a script): its
// text is cut to a head, the rest held before what was held already.
export function overfullEdit(box: string, rest: string): HeldEdit | null {
  if (box.length <= HOLD_CHARS) return null;
  return split(box + rest, box.length);
}

function split(text: string, caret: number): HeldEdit {
  const head = previewText(text, HEAD_CHARS).text;
  return { head, rest: text.slice(head.length), caret: Math.min(caret, head.length) };
}

export const joinHeld = (box: string, rest: string) => (rest === "" ? box : box + rest);

// Sizes in characters, which for the ASCII of JSON and tokens are bytes.
export const heldNote = (rest: string) => `Showing the start of a long paste for editing; ${formatFileSize(rest.length)} more are kept after it as pasted.`;
