"use client";

import { useLayoutEffect, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from "react";
import { HOLD_CHARS, joinHeld, overfullEdit, pasteEdit, type HeldEdit } from "@/lib/tools/held-text";
import { hostReadsClipboard, isPasteKey, isUndoKey, readHostClipboard } from "@/lib/tools/host-clipboard";

// What the box held before a held paste, for an Undo right after it.
interface Before {
  box: string;
  rest: string;
  start: number;
  end: number;
}

// One text box of a tool that keeps a long paste out of the box (see
// held-text.ts). `setHead` puts new text in the box (a state setter for a
// controlled box, a write of its value for one left to the browser) and is
// told the held part that now follows it.
export function useHeldText(setHead: (head: string, rest: string) => void) {
  const box = useRef<HTMLTextAreaElement>(null);
  const [rest, setRest] = useState("");
  // React moves the caret to the end when it writes a controlled box's value.
  const caret = useRef<number | null>(null);
  // The engine's own Undo knows nothing of the held part, and a box whose
  // value was written has no undo step for the paste at all.
  const before = useRef<Before | null>(null);

  useLayoutEffect(() => {
    const at = caret.current;
    if (at === null || box.current === null) return;
    caret.current = null;
    box.current.setSelectionRange(at, at);
  });

  function apply(edit: HeldEdit) {
    caret.current = edit.caret;
    setRest(edit.rest);
    setHead(edit.head, edit.rest);
    box.current?.setSelectionRange(edit.caret, edit.caret);
  }

  function take(field: HTMLTextAreaElement, text: string): boolean {
    if (text === "") return false;
    const start = field.selectionStart;
    const end = field.selectionEnd;
    const edit = pasteEdit(field.value, rest, start, end, text);
    if (edit === null) return false;
    const last = { box: field.value, rest, start, end };
    apply(edit);
    before.current = last;
    return true;
  }

  function undo(field: HTMLTextAreaElement) {
    const last = before.current;
    if (last === null) return;
    before.current = null;
    apply({ head: last.box, rest: last.rest, caret: last.end });
    caret.current = null;
    field.setSelectionRange(last.start, last.end);
  }

  // Ctrl+V in the desktop window: the host reads the clipboard while the
  // page goes on. A text the box takes as it is goes through the engine's own
  // paste, as without the host.
  async function pasteFromHost(field: HTMLTextAreaElement) {
    let text: string | null;
    try {
      text = await readHostClipboard();
    } catch {
      text = null;
    }
    if (document.activeElement !== field) return;
    if (text !== null && take(field, text)) return;
    if (!document.execCommand("paste") && text) document.execCommand("insertText", false, text);
  }

  return {
    box,
    // The held part, "" when the box holds the whole text.
    rest,
    whole: (head: string) => joinHeld(head, rest),
    // Lets the held part go; the box keeps its text.
    drop() {
      before.current = null;
      setRest("");
      setHead(box.current?.value ?? "", "");
    },
    // For the tool's Clear, which empties the box itself.
    clear: () => {
      before.current = null;
      setRest("");
    },
    // For the box's change handler: true when the change is already handled,
    // the box having come to hold too much and been cut, or been emptied,
    // which lets the held part go too.
    handleChange(value: string): boolean {
      before.current = null;
      if (value === "" && rest !== "") {
        setRest("");
        setHead("", "");
        return true;
      }
      const edit = overfullEdit(value, rest);
      if (edit === null) return false;
      apply(edit);
      return true;
    },
    boxProps: {
      ref: box,
      onPaste(event: ClipboardEvent<HTMLTextAreaElement>) {
        if (take(event.currentTarget, event.clipboardData.getData("text/plain"))) event.preventDefault();
      },
      onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
        if (isUndoKey(event) && before.current !== null) {
          event.preventDefault();
          undo(event.currentTarget);
        } else if (isPasteKey(event) && hostReadsClipboard()) {
          event.preventDefault();
          void pasteFromHost(event.currentTarget);
        }
      },
      // A big text dropped on the box goes where a paste would.
      onDrop(event: DragEvent<HTMLTextAreaElement>) {
        const text = event.dataTransfer.getData("text/plain");
        if (text.length > HOLD_CHARS && take(event.currentTarget, text)) event.preventDefault();
      },
    },
  };
}
