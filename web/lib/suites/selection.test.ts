import { expect, test } from "vitest";
import { EMPTY_SELECTION, selectionClick, shownSelection, type Selection } from "./selection";

const SHOWN = ["a", "b", "c", "d", "e"];
const keys = (change: Partial<{ shiftKey: boolean; ctrlKey: boolean; metaKey: boolean }> = {}) => ({
  shiftKey: false,
  ctrlKey: false,
  metaKey: false,
  ...change,
});
const state = (anchor: string | null, selected: string[]): Selection => ({ anchor, selected: new Set(selected) });

test.each([
  { description: "a plain click anchors, clears and opens", from: state("b", ["b", "c"]), id: "d", keys: keys(), anchor: "d", selected: [], open: true },
  { description: "ctrl-click adds and anchors", from: state("b", ["b"]), id: "d", keys: keys({ ctrlKey: true }), anchor: "d", selected: ["b", "d"], open: false },
  { description: "cmd-click removes a selected row", from: state("b", ["b", "d"]), id: "d", keys: keys({ metaKey: true }), anchor: "d", selected: ["b"], open: false },
  { description: "shift-click selects the range upwards, keeping the anchor", from: state("d", ["a"]), id: "b", keys: keys({ shiftKey: true }), anchor: "d", selected: ["b", "c", "d"], open: false },
  { description: "shift-click with a hidden anchor does nothing", from: state("z", ["z"]), id: "b", keys: keys({ shiftKey: true }), anchor: "z", selected: ["z"], open: false },
  { description: "shift-click without an anchor is a plain click", from: EMPTY_SELECTION, id: "c", keys: keys({ shiftKey: true }), anchor: "c", selected: [], open: true },
])("$description", ({ from, id, keys: held, anchor, selected, open }) => {
  const outcome = selectionClick(from, SHOWN, id, held);
  expect(outcome.selection.anchor).toBe(anchor);
  expect([...outcome.selection.selected].sort()).toEqual(selected);
  expect(outcome.open).toBe(open);
});

test("bulk actions see only the selected rows that are shown, in shown order", () => {
  expect(shownSelection(state("a", ["e", "x", "b"]), SHOWN)).toEqual(["b", "e"]);
});
