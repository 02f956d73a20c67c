"use client";

import { BoldIcon, CodeIcon, Heading1Icon, Heading2Icon, ItalicIcon, LinkIcon, ListIcon, ListOrderedIcon, UnderlineIcon } from "lucide-react";
import { useEffect, useRef, useState, type ClipboardEvent } from "react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { linkTarget, sanitizeNotesHtml } from "@/lib/evidence/notes-html";
import { toast } from "@/lib/toast";

export const NOTES_PLACEHOLDER = "Steps to reproduce, expected result, actual result...";

interface ToolbarButton {
  label: string;
  icon: typeof BoldIcon;
  command: string;
  value?: string;
}

const TOOLBAR: ToolbarButton[] = [
  { label: "Bold", icon: BoldIcon, command: "bold" },
  { label: "Italic", icon: ItalicIcon, command: "italic" },
  { label: "Underline", icon: UnderlineIcon, command: "underline" },
  { label: "Heading 1", icon: Heading1Icon, command: "formatBlock", value: "<h1>" },
  { label: "Heading 2", icon: Heading2Icon, command: "formatBlock", value: "<h2>" },
  { label: "Bullet list", icon: ListIcon, command: "insertUnorderedList" },
  { label: "Numbered list", icon: ListOrderedIcon, command: "insertOrderedList" },
  { label: "Link", icon: LinkIcon, command: "createLink" },
  { label: "Code block", icon: CodeIcon, command: "formatBlock", value: "<pre>" },
];

export const LINK_REFUSED_MESSAGE = "Links must be web (http, https) or mailto addresses.";

function isBlank(element: HTMLElement): boolean {
  return (element.textContent ?? "").trim() === "" && element.querySelector("li, pre, h1, h2") === null;
}

// A rich-text editor over the case's notes. It starts from the cleaned notes
// and reports its HTML after every change; the owner mounts a new one per case.
export function NotesEditor({ initialHtml, onChange }: { initialHtml: string; onChange: (html: string) => void }) {
  const area = useRef<HTMLDivElement>(null);
  // Only the first notes of this editor count: later ones are its own saves.
  const [firstHtml] = useState(initialHtml);
  const [blank, setBlank] = useState(true);

  useEffect(() => {
    const element = area.current;
    if (!element) return;
    element.innerHTML = sanitizeNotesHtml(firstHtml);
    setBlank(isBlank(element));
    // New lines become paragraphs rather than the engine's bare <div>s.
    try {
      document.execCommand("defaultParagraphSeparator", false, "p");
    } catch {
      // An engine without the command keeps its <div>s, which the notes keep too.
    }
  }, [firstHtml]);

  const report = () => {
    const element = area.current;
    if (!element) return;
    setBlank(isBlank(element));
    onChange(element.innerHTML);
  };

  const apply = (button: ToolbarButton) => {
    const element = area.current;
    if (!element) return;
    element.focus();
    if (button.command === "createLink") {
      const answer = window.prompt("Link URL");
      if (answer === null || answer.trim() === "") return;
      const target = linkTarget(answer);
      if (target === null) {
        toast.error(LINK_REFUSED_MESSAGE);
        return;
      }
      element.focus();
      document.execCommand("createLink", false, target);
    } else {
      document.execCommand(button.command, false, button.value);
    }
    report();
  };

  // Pasted markup goes in cleaned, like stored notes.
  const onPaste = (event: ClipboardEvent<HTMLDivElement>) => {
    const html = event.clipboardData.getData("text/html");
    if (html === "") return;
    event.preventDefault();
    document.execCommand("insertHTML", false, sanitizeNotesHtml(html));
    report();
  };

  return (
    <div data-slot="notes-editor" className="flex flex-col rounded-md border border-border">
      <div role="toolbar" aria-label="Formatting" className="flex flex-wrap gap-0.5 border-b border-border p-1">
        {TOOLBAR.map((button) => (
          <Tooltip key={button.label}>
            <TooltipTrigger
              render={
                <Button
                  type="button"
                  variant="ghost"
                  size="icon-sm"
                  aria-label={button.label}
                  // Keeps the selection in the editing area.
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => apply(button)}
                />
              }
            >
              <button.icon />
            </TooltipTrigger>
            <TooltipContent>{button.label}</TooltipContent>
          </Tooltip>
        ))}
      </div>
      <div className="relative">
        {blank && (
          <p aria-hidden className="pointer-events-none absolute top-3 left-3 text-sm text-muted-foreground">
            {NOTES_PLACEHOLDER}
          </p>
        )}
        <div
          ref={area}
          role="textbox"
          aria-multiline="true"
          aria-label="Notes"
          aria-placeholder={NOTES_PLACEHOLDER}
          contentEditable
          suppressContentEditableWarning
          onInput={report}
          onPaste={onPaste}
          className="notes-html min-h-48 p-3 text-sm outline-none"
        />
      </div>
    </div>
  );
}
