import DOMPurify from "dompurify";

// What the notes toolbar makes, plus the paragraphs and line breaks around
// it. WebKit's editor makes a <div> per line, so those stay too; dropping them
// would run the lines together.
const NOTES_TAGS = ["p", "div", "br", "b", "strong", "i", "em", "u", "h1", "h2", "ul", "ol", "li", "a", "pre", "code"];
const LINK_SCHEMES = new Set(["http:", "https:", "mailto:"]);

let purifier: ReturnType<typeof DOMPurify> | undefined;

function notesPurifier(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  // A link keeps its target only when it parses as one of the allowed schemes;
  // otherwise it stays as plain text.
  instance.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName !== "A") return;
    const href = node.getAttribute("href");
    if (href === null || !isAllowedLink(href)) {
      node.replaceWith(...Array.from(node.childNodes));
    }
  });
  purifier = instance;
  return instance;
}

function isAllowedLink(href: string): boolean {
  const url = parsed(href);
  return url !== null && LINK_SCHEMES.has(url.protocol);
}

// Every element outside the editor's own is unwrapped, keeping its text;
// scripts, styles and the like go with their content; no attribute but a
// link's target survives.
export function sanitizeNotesHtml(html: string): string {
  if (html === "") return "";
  return notesPurifier().sanitize(html, {
    ALLOWED_TAGS: NOTES_TAGS,
    ALLOWED_ATTR: ["href"],
    ALLOWED_URI_REGEXP: /^(?:https?|mailto):/i,
    KEEP_CONTENT: true,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
  });
}

// The answer to "Link URL" as a link target, or null when it is not one the
// notes keep. An address typed without a scheme ("example.com/bug",
// "localhost:3000") is taken as https.
export function linkTarget(answer: string | null): string | null {
  const text = (answer ?? "").trim();
  if (text === "") return null;
  const candidates = text.includes("://") || /^mailto:/i.test(text) ? [text] : [text, `https://${text}`];
  for (const candidate of candidates) {
    const url = parsed(candidate);
    if (!url || !LINK_SCHEMES.has(url.protocol)) continue;
    if (url.protocol === "mailto:" ? url.pathname === "" : url.hostname === "") continue;
    return url.href;
  }
  return null;
}

function parsed(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}
