// The click rule shared by the suite list and the test-case table.

export interface Selection {
  anchor: string | null;
  selected: ReadonlySet<string>;
}

export const EMPTY_SELECTION: Selection = Object.freeze({ anchor: null, selected: new Set<string>() });

export interface ClickModifiers {
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

export interface ClickOutcome {
  selection: Selection;
  // A plain click opens the row.
  open: boolean;
}

export function selectionClick(selection: Selection, shownIds: readonly string[], clickedId: string, keys: ClickModifiers): ClickOutcome {
  if (keys.shiftKey && selection.anchor !== null) {
    const from = shownIds.indexOf(selection.anchor);
    const to = shownIds.indexOf(clickedId);
    if (from === -1 || to === -1) return { selection, open: false };
    const [start, end] = from <= to ? [from, to] : [to, from];
    return { selection: { anchor: selection.anchor, selected: new Set(shownIds.slice(start, end + 1)) }, open: false };
  }
  if (keys.ctrlKey || keys.metaKey) {
    const selected = new Set(selection.selected);
    if (selected.has(clickedId)) selected.delete(clickedId);
    else selected.add(clickedId);
    return { selection: { anchor: clickedId, selected }, open: false };
  }
  return { selection: { anchor: clickedId, selected: new Set() }, open: true };
}

// Bulk actions act only on the selected rows that are shown.
export function shownSelection(selection: Selection, shownIds: readonly string[]): string[] {
  return shownIds.filter((id) => selection.selected.has(id));
}
