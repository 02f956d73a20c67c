import { formatFileSize } from "@/lib/format";

// Shown of a result at most: the web view lays out some 20,000 characters
// within a frame; 100,000 already stalled it for a quarter of a second.
export const PREVIEW_CHARS = 20_000;

// From this size on a tool works only when asked (and off the page's thread),
// never on each keystroke.
export const ON_DEMAND_CHARS = 1_000_000;

export interface TextPreview {
  text: string;
  // Characters of the whole text; more than the preview's when it is cut.
  total: number;
}

// The head of a long text, cut at a line end where one is near, and never
// inside a surrogate pair.
export function previewText(text: string, limit = PREVIEW_CHARS): TextPreview {
  if (text.length <= limit) return { text, total: text.length };
  let end = limit;
  const lineEnd = text.lastIndexOf("\n", limit);
  if (lineEnd > limit / 2) end = lineEnd;
  else if (isHighSurrogate(text.charCodeAt(end - 1))) end -= 1;
  return { text: text.slice(0, end), total: text.length };
}

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

// Sizes in characters, which for the ASCII of JSON and tokens are bytes.
export const previewNote = ({ text, total }: TextPreview) =>
  text.length === total ? null : `Showing the first ${formatFileSize(text.length)} of ${formatFileSize(total)}.`;

export const ON_DEMAND_NOTE = "Large input: the tool works on it only when you ask, not as you type.";
