// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from "vitest";
import { keyScrollTop } from "./scroll-keys";

// A shell: a top bar with a link, a search field and a tab list, the page
// box with a button, and a dialog outside the shell.
let shell: HTMLElement;
let box: HTMLElement;
beforeEach(() => {
  document.body.innerHTML = `
    <div id="shell">
      <header><a id="link" href="/">Home</a><input id="field"><div role="tablist"><button id="tab">Tab</button></div></header>
      <main id="box"><button id="inside">Inside</button></main>
    </div>
    <div role="dialog"><button id="dialog">OK</button></div>`;
  shell = document.getElementById("shell")!;
  box = sized(document.getElementById("box")!);
});

// The box as laid out, scrolled 1000 px down 5000.
function sized(element: HTMLElement, scrollTop = 1000) {
  for (const [name, value] of Object.entries({ scrollTop, clientHeight: 544, scrollHeight: 5000 }))
    Object.defineProperty(element, name, { value, configurable: true });
  return element;
}
const press = (key: string, target: string | null, extra: Partial<KeyboardEvent> = {}) => ({
  key,
  shiftKey: false,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  defaultPrevented: false,
  target: target === null ? document.body : document.getElementById(target),
  ...extra,
});
// The page step is most of the box with a line of overlap.
const PAGE = 504;

describe("scroll keys outside the page box", () => {
  test.each([
    ["ArrowDown", null, {}, 1040],
    ["ArrowUp", null, {}, 960],
    ["PageDown", null, {}, 1000 + PAGE],
    ["PageUp", null, {}, 1000 - PAGE],
    ["Home", null, {}, 0],
    ["End", null, {}, 5000 - 544],
    [" ", null, {}, 1000 + PAGE],
    [" ", null, { shiftKey: true }, 1000 - PAGE],
    ["PageDown", "link", {}, 1000 + PAGE],
    ["End", "link", {}, 5000 - 544],
  ])("%j from %s scrolls the box", (key, target, extra, top) => {
    expect(keyScrollTop(press(key, target, extra), box, shell)).toBe(top);
  });

  test("stops at either end", () => {
    expect(keyScrollTop(press("PageUp", null), sized(box, 100), shell)).toBe(0);
    expect(keyScrollTop(press("PageDown", null), sized(box, 4400), shell)).toBe(4456);
  });

  test.each<[string, string, string | null, Partial<KeyboardEvent>?]>([
    ["inside the box, which the engine scrolls itself", "PageDown", "inside"],
    ["in a field", "End", "field"],
    ["in a widget with keys of its own", "ArrowDown", "tab"],
    ["in a dialog", "PageDown", "dialog"],
    ["that pressed a link", " ", "link"],
    ["already handled", "PageDown", null, { defaultPrevented: true }],
    ["with a modifier", "End", null, { ctrlKey: true }],
    ["of another key", "a", null],
  ])("leaves a press %s alone", (_, key, target, extra) => {
    expect(keyScrollTop(press(key, target, extra), box, shell)).toBeNull();
  });
});
