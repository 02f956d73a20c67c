// Toolbar edits on the Markdown text, kept apart from the text area so they
// can be checked as plain functions.

export interface TextEdit {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

export type MarkdownCommand =
  | { kind: "wrap"; prefix: string; suffix: string; placeholder: string }
  | { kind: "linePrefix"; prefix: string }
  | { kind: "block"; block: string };

const FENCE = "```";

export const TOOLBAR_COMMANDS = {
  heading1: { kind: "linePrefix", prefix: "# " },
  heading2: { kind: "linePrefix", prefix: "## " },
  heading3: { kind: "linePrefix", prefix: "### " },
  bold: { kind: "wrap", prefix: "**", suffix: "**", placeholder: "bold text" },
  italic: { kind: "wrap", prefix: "*", suffix: "*", placeholder: "italic text" },
  underline: { kind: "wrap", prefix: "<u>", suffix: "</u>", placeholder: "underlined text" },
  bulletList: { kind: "linePrefix", prefix: "- " },
  numberedList: { kind: "linePrefix", prefix: "1. " },
  taskList: { kind: "linePrefix", prefix: "- [ ] " },
  blockquote: { kind: "linePrefix", prefix: "> " },
  codeBlock: { kind: "block", block: `${FENCE}\ncode here\n${FENCE}` },
  table: { kind: "block", block: "| Column 1 | Column 2 |\n| --- | --- |\n| Value | Value |" },
  horizontalRule: { kind: "block", block: "---" },
  link: { kind: "wrap", prefix: "[", suffix: "](https://)", placeholder: "link text" },
} as const satisfies Record<string, MarkdownCommand>;

export function applyCommand(text: string, start: number, end: number, command: MarkdownCommand): TextEdit {
  switch (command.kind) {
    case "wrap":
      return wrapSelection(text, start, end, command.prefix, command.suffix, command.placeholder);
    case "linePrefix":
      return prefixLine(text, start, end, command.prefix);
    case "block":
      return insertBlock(text, start, end, command.block);
  }
}

// The selection (or the placeholder) between prefix and suffix, left selected.
export function wrapSelection(text: string, start: number, end: number, prefix: string, suffix: string, placeholder: string): TextEdit {
  const inner = start === end ? placeholder : text.slice(start, end);
  const innerStart = start + prefix.length;
  return {
    text: text.slice(0, start) + prefix + inner + suffix + text.slice(end),
    selectionStart: innerStart,
    selectionEnd: innerStart + inner.length,
  };
}

// The prefix goes at the start of the line that holds the selection's start.
export function prefixLine(text: string, start: number, end: number, prefix: string): TextEdit {
  const lineStart = text.lastIndexOf("\n", start - 1) + 1;
  return {
    text: text.slice(0, lineStart) + prefix + text.slice(lineStart),
    selectionStart: start + prefix.length,
    selectionEnd: end + prefix.length,
  };
}

// The block goes in at the selection's start on lines of its own, with an
// empty line after it; the caret ends after what was inserted.
export function insertBlock(text: string, start: number, _end: number, block: string): TextEdit {
  const lead = start > 0 && text[start - 1] !== "\n" ? "\n\n" : "";
  const inserted = `${lead}${block}\n\n`;
  const caret = start + inserted.length;
  return { text: text.slice(0, start) + inserted + text.slice(start), selectionStart: caret, selectionEnd: caret };
}

export function evidenceImageMarkdown(name: string, id: string): string {
  // Brackets in a file name would end the alt text early.
  return `![${name.replace(/[\\[\]]/g, "\\$&")}](kb-evidence:${id})`;
}
