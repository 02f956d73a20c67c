"use client";

import type { ComponentProps } from "react";
import { HeldNote, ToolTextArea } from "./tool-controls";
import type { useHeldText } from "./use-held-text";

type HeldText = ReturnType<typeof useHeldText>;

// A tool's text box that keeps a long paste out of itself, with the note on
// what it holds aside. `onText` gets the box's text after a change the held
// part did not take.
export function HeldTextArea({
  held,
  onText,
  noteClassName,
  ...props
}: Omit<ComponentProps<typeof ToolTextArea>, "onChange" | "ref"> & { held: HeldText; onText: (text: string) => void; noteClassName?: string }) {
  return (
    <>
      <ToolTextArea
        {...props}
        onChange={(event) => {
          if (!held.handleChange(event.target.value)) onText(event.target.value);
        }}
        {...held.boxProps}
      />
      <HeldNote rest={held.rest} onDrop={held.drop} className={noteClassName} />
    </>
  );
}
