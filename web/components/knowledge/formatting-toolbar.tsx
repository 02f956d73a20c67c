"use client";

import {
  BoldIcon,
  CodeIcon,
  EllipsisIcon,
  EyeIcon,
  Heading1Icon,
  Heading2Icon,
  Heading3Icon,
  ImageIcon,
  ItalicIcon,
  LinkIcon,
  ListChecksIcon,
  ListIcon,
  ListOrderedIcon,
  MinusIcon,
  PencilIcon,
  QuoteIcon,
  TableIcon,
  UnderlineIcon,
  type LucideIcon,
} from "lucide-react";
import { Fragment, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { Button } from "@/components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/components/ui/menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { TOOLBAR_COMMANDS } from "@/lib/knowledge/markdown-commands";
import { cn } from "@/lib/utils";

export type EditorViewMode = "edit" | "split" | "preview";
export type FormattingCommand = keyof typeof TOOLBAR_COMMANDS | "image";

type ToolbarButton = { label: string; icon: LucideIcon; command: FormattingCommand };

const TOOLBAR_GROUPS: ToolbarButton[][] = [
  [
    { label: "Heading 1", icon: Heading1Icon, command: "heading1" },
    { label: "Heading 2", icon: Heading2Icon, command: "heading2" },
    { label: "Heading 3", icon: Heading3Icon, command: "heading3" },
  ],
  [
    { label: "Bold", icon: BoldIcon, command: "bold" },
    { label: "Italic", icon: ItalicIcon, command: "italic" },
    { label: "Underline", icon: UnderlineIcon, command: "underline" },
  ],
  [
    { label: "Bullet list", icon: ListIcon, command: "bulletList" },
    { label: "Numbered list", icon: ListOrderedIcon, command: "numberedList" },
    { label: "Task checklist", icon: ListChecksIcon, command: "taskList" },
  ],
  [
    { label: "Blockquote", icon: QuoteIcon, command: "blockquote" },
    { label: "Code block", icon: CodeIcon, command: "codeBlock" },
    { label: "Table", icon: TableIcon, command: "table" },
    { label: "Horizontal rule", icon: MinusIcon, command: "horizontalRule" },
  ],
  [
    { label: "Link", icon: LinkIcon, command: "link" },
    { label: "Insert image", icon: ImageIcon, command: "image" },
  ],
];

const BUTTONS = TOOLBAR_GROUPS.flatMap((group, groupIndex) => group.map((button, index) => ({ ...button, groupIndex, startsGroup: index === 0 })));

const VIEW_MODES: { mode: EditorViewMode; label: string; icon?: LucideIcon }[] = [
  { mode: "edit", label: "Edit", icon: PencilIcon },
  { mode: "split", label: "Split" },
  { mode: "preview", label: "Preview", icon: EyeIcon },
];

// Room kept for the "More formatting" button and the gap before it.
const MORE_WIDTH = 32;

interface FormattingToolbarProps {
  mode: EditorViewMode;
  onModeChange: (mode: EditorViewMode) => void;
  onCommand: (command: FormattingCommand) => void;
  // Where the focus goes after a command chosen from the overflow menu.
  editor: RefObject<HTMLElement | null>;
}

// One row at any width: the buttons that do not fit beside the view switch
// move, in order, into a "More formatting" menu at the row's end.
export function FormattingToolbar({ mode, onModeChange, onCommand, editor }: FormattingToolbarProps) {
  const toolbar = useRef<HTMLDivElement>(null);
  const strip = useRef<HTMLDivElement>(null);
  const views = useRef<HTMLDivElement>(null);
  // How many buttons stand in the row; null until measured, when all do.
  const [inRow, setInRow] = useState<number | null>(null);
  // Each button's right edge from the strip's start, read once while all stand in the row.
  const ends = useRef<number[] | null>(null);
  const chosen = useRef(false);

  useLayoutEffect(() => {
    const row = toolbar.current;
    if (!row) return;
    const fit = () => {
      const buttons = strip.current?.querySelectorAll<HTMLElement>("[data-format]");
      if (!ends.current) {
        // Hidden (width 0) or not all drawn yet: measured once it shows.
        if (!buttons || buttons.length !== BUTTONS.length || !strip.current?.offsetWidth) return;
        const start = strip.current.getBoundingClientRect().left;
        ends.current = [...buttons].map((button) => button.getBoundingClientRect().right - start);
      }
      const style = getComputedStyle(row);
      const padding = (parseFloat(style.paddingLeft) || 0) + (parseFloat(style.paddingRight) || 0);
      // 8 px: the least gap before the view switch.
      const room = row.clientWidth - padding - (views.current?.offsetWidth ?? 0) - 8;
      const all = ends.current;
      if (all[all.length - 1] <= room) return setInRow(null);
      setInRow(all.filter((end) => end <= room - MORE_WIDTH).length);
    };
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(row);
    return () => observer.disconnect();
  }, []);

  const count = inRow ?? BUTTONS.length;
  const overflow = BUTTONS.slice(count);

  return (
    <div ref={toolbar} role="toolbar" aria-label="Formatting" className="flex flex-nowrap items-center gap-0.5 border-b border-border px-2 py-1">
      <div ref={strip} className="flex shrink-0 items-center gap-0.5">
        {BUTTONS.slice(0, count).map((button, index) => (
          <Fragment key={button.label}>
            {button.startsGroup && index > 0 && <span aria-hidden className="mx-1 h-5 w-px bg-border" />}
            <Tooltip>
              <TooltipTrigger
                render={
                  <Button
                    type="button"
                    variant="ghost"
                    size="icon-sm"
                    className="size-7"
                    data-format={button.command}
                    aria-label={button.label}
                    // Keeps the text area's selection.
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => onCommand(button.command)}
                  />
                }
              >
                <button.icon />
              </TooltipTrigger>
              <TooltipContent>{button.label}</TooltipContent>
            </Tooltip>
          </Fragment>
        ))}
      </div>
      {overflow.length > 0 && (
        <DropdownMenu>
          <Tooltip>
            <TooltipTrigger
              render={
                <DropdownMenuTrigger
                  render={<Button type="button" variant="ghost" size="icon-sm" className="ml-0.5 size-7 shrink-0" aria-label="More formatting" />}
                />
              }
            >
              <EllipsisIcon />
            </TooltipTrigger>
            <TooltipContent>More formatting</TooltipContent>
          </Tooltip>
          <DropdownMenuContent
            align="end"
            className="max-h-(--available-height) overflow-y-auto"
            // A command chosen goes back to the text it formats; Escape, to the button.
            finalFocus={() => {
              const back = chosen.current ? editor.current : true;
              chosen.current = false;
              return back;
            }}
          >
            {overflow.map((button, index) => (
              <Fragment key={button.label}>
                {button.startsGroup && index > 0 && <DropdownMenuSeparator />}
                <DropdownMenuItem
                  onClick={() => {
                    chosen.current = button.command !== "image";
                    onCommand(button.command);
                  }}
                >
                  <button.icon aria-hidden />
                  {button.label}
                </DropdownMenuItem>
              </Fragment>
            ))}
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      <div ref={views} role="group" aria-label="View" className="ml-auto flex shrink-0 items-center gap-0.5 rounded-md bg-muted p-0.5">
        {VIEW_MODES.map(({ mode: value, label, icon: Icon }) => (
          <button
            key={value}
            type="button"
            aria-pressed={mode === value}
            onClick={() => onModeChange(value)}
            className={cn(
              "inline-flex h-6 items-center gap-1 rounded px-2 text-xs outline-none focus-visible:ring-2 focus-visible:ring-ring [&_svg]:size-3.5",
              mode === value ? "bg-background text-foreground shadow-sm" : "text-muted-foreground hover:text-foreground",
            )}
          >
            {/* A narrow editor gives the room of the icons to the formatting buttons. */}
            {Icon && <Icon aria-hidden className="hidden @md/editor:block" />}
            {label}
          </button>
        ))}
      </div>
    </div>
  );
}
