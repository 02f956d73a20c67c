// The engine scrolls only the box around what has focus or was last
// clicked. With nothing focused, or the focus in the top bar or sidebar, a
// scroll key would move nothing, since the pages scroll in a box of their
// own and the window does not scroll; such presses scroll that box here.

const EDITABLE = "input, textarea, select, [contenteditable]:not([contenteditable=false])";
// Widgets whose arrows and Home/End move within them.
const OWN_KEYS = "[role=menu], [role=menubar], [role=listbox], [role=tablist], [role=radiogroup], [role=slider], [role=tree], [role=grid]";
const LINE = 40;

type Press = Pick<KeyboardEvent, "key" | "shiftKey" | "altKey" | "ctrlKey" | "metaKey" | "defaultPrevented" | "target">;

// Where the press scrolls `box` to, or null where it is not ours to handle:
// `chrome` is the shell around the box; presses inside the box, in dialogs or
// in fields take their usual course.
export function keyScrollTop(press: Press, box: Element, chrome: Element | null): number | null {
  if (press.defaultPrevented || press.altKey || press.ctrlKey || press.metaKey) return null;
  const target = press.target instanceof Element ? press.target : null;
  const onPage = target === null || target === document.body || target === document.documentElement;
  if (!onPage) {
    if (!chrome || !target || !chrome.contains(target) || box.contains(target)) return null;
    if (target.closest(EDITABLE) || target.closest(OWN_KEYS)) return null;
  }
  // The engine's own page step: most of the box, with a line of overlap.
  const page = Math.max(box.clientHeight * 0.875, box.clientHeight - LINE);
  const end = box.scrollHeight - box.clientHeight;
  let top: number;
  switch (press.key) {
    case "ArrowDown":
      top = box.scrollTop + LINE;
      break;
    case "ArrowUp":
      top = box.scrollTop - LINE;
      break;
    case "PageDown":
      top = box.scrollTop + page;
      break;
    case "PageUp":
      top = box.scrollTop - page;
      break;
    case "Home":
      top = 0;
      break;
    case "End":
      top = end;
      break;
    case " ":
      // Space on a control presses it.
      if (!onPage) return null;
      top = box.scrollTop + (press.shiftKey ? -page : page);
      break;
    default:
      return null;
  }
  return Math.max(0, Math.min(end, top));
}
