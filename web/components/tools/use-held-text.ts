"use client";

import { useLayoutEffect, useRef, useState, type ClipboardEvent, type DragEvent } from "react";
import { HOLD_CHARS, joinHeld, overfullEdit, pasteEdit, type HeldEdit } from "@/lib/tools/held-text";

// One text box of a tool that keeps a long paste out of the box (see
// held-text.ts). `setHead` puts new text in the box (a state setter for a
// controlled box, a write of its value for one left to the browser) and is
// told the held part that now follows it.
export function useHeldText(setHead: (head: string, rest: string) => void) {
  const box = useRef<HTMLTextAreaElement>(null);
  const [rest, setRest] = useState("");
  // React moves the caret to the end when it writes a controlled box's value.
  const caret = useRef<number | null>(null);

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
    const edit = pasteEdit(field.value, rest, field.selectionStart, field.selectionEnd, text);
    if (edit === null) return false;
    apply(edit);
    return true;
  }

  return {
    box,
    // The held part, "" when the box holds the whole text.
    rest,
    whole: (head: string) => joinHeld(head, rest),
    // Lets the held part go; the box keeps its text.
    drop() {
      setRest("");
      setHead(box.current?.value ?? "", "");
    },
    // For the tool's Clear, which empties the box itself.
    clear: () => setRest(""),
    // For the box's change handler: true when the box had come to hold too
    // much and was cut, so the change is already handled.
    cutOverfull(value: string): boolean {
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
      // A big text dropped on the box goes where a paste would.
      onDrop(event: DragEvent<HTMLTextAreaElement>) {
        const text = event.dataTransfer.getData("text/plain");
        if (text.length > HOLD_CHARS && take(event.currentTarget, text)) event.preventDefault();
      },
    },
  };
}
