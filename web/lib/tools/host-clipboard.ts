import { invoke, isDesktopHost } from "@/lib/host/bridge";

// In the desktop window the host reads the clipboard for the page: the
// engine's own read holds the page until the whole text has crossed, most of
// a second for ten megabytes. Null outside the desktop window.
export const hostReadsClipboard = isDesktopHost;

export async function readHostClipboard(): Promise<string | null> {
  if (!isDesktopHost()) return null;
  const bytes = await invoke("plugin:webview|read_clipboard_text");
  if (!(bytes instanceof ArrayBuffer)) throw new Error("The host's reply to read_clipboard_text is not what was expected: no bytes");
  return new TextDecoder().decode(bytes);
}

// The keys that paste into a text box.
export const isPasteKey = (event: { key: string; ctrlKey: boolean; shiftKey: boolean; altKey: boolean; metaKey: boolean }) =>
  !event.altKey && !event.metaKey && ((event.ctrlKey && event.key.toLowerCase() === "v") || (event.shiftKey && !event.ctrlKey && event.key === "Insert"));

export const isUndoKey = (event: { key: string; ctrlKey: boolean; shiftKey: boolean; altKey: boolean; metaKey: boolean }) =>
  event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === "z";
