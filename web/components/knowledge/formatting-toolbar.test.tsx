// @vitest-environment happy-dom
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { FormattingToolbar, type FormattingCommand } from "./formatting-toolbar";

// Every formatting button 30 px wide from the strip's start, the view switch 140 px.
let rowWidth = 800;
beforeEach(() => {
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const buttons = [...document.querySelectorAll("[data-format]")];
    const index = buttons.indexOf(this);
    return DOMRect.fromRect({ x: index < 0 ? 0 : index * 30, y: 0, width: index < 0 ? 0 : 30, height: 28 });
  });
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.getAttribute("role") === "toolbar" ? rowWidth : 0;
  });
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.getAttribute("role") === "group" ? 140 : 100;
  });
});
afterEach(() => vi.restoreAllMocks());

function Editor({ onCommand }: { onCommand: (command: FormattingCommand) => void }) {
  const editor = useRef<HTMLTextAreaElement>(null);
  return (
    <TooltipProvider>
      <FormattingToolbar mode="edit" onModeChange={() => {}} onCommand={onCommand} editor={editor} />
      <textarea ref={editor} aria-label="Content" />
    </TooltipProvider>
  );
}

const inRow = () => within(screen.getByRole("toolbar", { name: "Formatting" })).getAllByRole("button").filter((button) => button.hasAttribute("data-format"));

describe("the formatting toolbar keeps one row", () => {
  test.each([
    // Room for buttons: 800 - 140 - 8 = 652, all 15 (450 px) fit.
    { width: 800, shown: 15, more: false },
    // 236 - 140 - 8 - 32 for More = 56: one button.
    { width: 236, shown: 1, more: true },
    { width: 400, shown: 7, more: true },
  ])("at $width px it shows $shown buttons in the row", ({ width, shown, more }) => {
    rowWidth = width;
    render(<Editor onCommand={() => {}} />);
    expect(inRow()).toHaveLength(shown);
    expect(screen.queryByRole("button", { name: "More formatting" }) !== null).toBe(more);
  });

  test("the buttons left out are in the More menu in order, by keyboard, and a command chosen there goes back to the text", async () => {
    rowWidth = 236;
    const onCommand = vi.fn();
    render(<Editor onCommand={onCommand} />);
    const user = userEvent.setup();
    screen.getByRole("button", { name: "More formatting" }).focus();
    await user.keyboard("{Enter}");
    const items = await screen.findAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual([
      "Heading 2",
      "Heading 3",
      "Bold",
      "Italic",
      "Underline",
      "Bullet list",
      "Numbered list",
      "Task checklist",
      "Blockquote",
      "Code block",
      "Table",
      "Horizontal rule",
      "Link",
      "Insert image",
    ]);
    await user.click(screen.getByRole("menuitem", { name: "Table" }));
    expect(onCommand).toHaveBeenCalledWith("table");
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Content" }));
  });
});
