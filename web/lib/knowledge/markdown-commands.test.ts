import { describe, expect, test } from "vitest";
import { applyCommand, evidenceImageMarkdown, TOOLBAR_COMMANDS } from "./markdown-commands";

// "|" marks the caret, "[" and "]" the selection, in the text before and after.
function parse(marked: string) {
  const caret = marked.indexOf("|");
  if (caret >= 0) return { text: marked.replace("|", ""), start: caret, end: caret };
  const start = marked.indexOf("[");
  const end = marked.indexOf("]") - 1;
  return { text: marked.replace("[", "").replace("]", ""), start, end };
}

function mark(text: string, start: number, end: number) {
  return start === end ? text.slice(0, start) + "|" + text.slice(start) : text.slice(0, start) + "[" + text.slice(start, end) + "]" + text.slice(end);
}

describe("toolbar commands", () => {
  test.each([
    ["bold around a selected word keeps it selected", "bold", "a [total] b", "a **[total]** b"],
    ["bold with nothing selected selects the placeholder", "bold", "a |b", "a **[bold text]**b"],
    ["italic placeholder", "italic", "|", "*[italic text]*"],
    ["underline wraps in the HTML element", "underline", "[x]", "<u>[x]</u>"],
    ["link puts the text in brackets and an empty address after", "link", "see [docs]", "see [[docs]](https://)"],
    ["heading 2 with the caret mid-line prefixes that line", "heading2", "one\ntw|o\nthree", "one\n## tw|o\nthree"],
    ["heading 1 on the first line", "heading1", "ti|tle", "# ti|tle"],
    ["a task prefix moves a selection by its length", "taskList", "x\n[item]", "x\n- [ ] [item]"],
    ["numbered list on an empty text", "numberedList", "|", "1. |"],
    ["table after text on the line starts on a line of its own", "table", "intro|", "intro\n\n| Column 1 | Column 2 |\n| --- | --- |\n| Value | Value |\n\n|"],
    ["code block at the start of the text has no leading break", "codeBlock", "|rest", "```\ncode here\n```\n\n|rest"],
    ["rule after a line break adds none before", "horizontalRule", "a\n|", "a\n---\n\n|"],
    ["a block goes in at the selection's start and keeps the selection's text", "horizontalRule", "a [b]", "a \n\n---\n\n|b"],
  ] as const)("%s", (_name, command, before, after) => {
    const { text, start, end } = parse(before);
    const edit = applyCommand(text, start, end, TOOLBAR_COMMANDS[command]);
    expect(mark(edit.text, edit.selectionStart, edit.selectionEnd)).toBe(after);
  });
});

test("an embedded image names the file and links its stored bytes", () => {
  expect(evidenceImageMarkdown("shot.png", "1b2c")).toBe("![shot.png](kb-evidence:1b2c)");
  expect(evidenceImageMarkdown("a]b[1].png", "x")).toBe("![a\\]b\\[1\\].png](kb-evidence:x)");
});
