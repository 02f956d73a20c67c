import { invoke, isDesktopHost } from "./bridge";

const EXTERNAL_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

// Opens an address in the user's browser, outside the application. Only web,
// mail and phone addresses leave the app; anything else could start a program.
export async function openExternalUrl(url: string): Promise<void> {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    throw new Error("Not a web address.");
  }
  if (!EXTERNAL_SCHEMES.has(parsed.protocol)) throw new Error(`Not allowed to open ${parsed.protocol} addresses.`);
  if (isDesktopHost()) {
    await invoke("plugin:opener|open_url", { url });
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}
