// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { runShortcut, type ShortcutEvent } from "./shortcuts";

document.body.innerHTML = `
  <div id="plain"></div>
  <input id="text" /><textarea id="area"></textarea><select id="select"><option>a</option></select>
  <div contenteditable="true"><span id="rich">x</span></div>
  <button id="button">Go</button><a id="link" href="#x">Go</a><div role="tab" id="tab">Tab</div>
`;
const at = (id: string) => document.getElementById(id);

function key(key: string, more: Partial<ShortcutEvent> & { on?: string } = {}): ShortcutEvent {
  const { on = "plain", ...rest } = more;
  return { key, ctrlKey: false, metaKey: false, altKey: false, repeat: false, target: at(on), ...rest };
}

describe("runShortcut", () => {
  test.each([
    { description: "P records a pass", event: key("p"), shortcut: { kind: "record", result: "pass" } },
    { description: "upper-case F (Shift or Caps Lock) records a fail", event: key("F"), shortcut: { kind: "record", result: "fail" } },
    { description: "B records blocked", event: key("b"), shortcut: { kind: "record", result: "blocked" } },
    { description: "N records no run", event: key("n"), shortcut: { kind: "record", result: "no_run" } },
    { description: "Enter on the page goes to the next case", event: key("Enter"), shortcut: { kind: "next" } },
    { description: "Ctrl+S saves", event: key("s", { ctrlKey: true }), shortcut: { kind: "save" } },
    { description: "Cmd+S saves", event: key("S", { metaKey: true }), shortcut: { kind: "save" } },
    { description: "a key with no meaning", event: key("x"), shortcut: null },
    { description: "Ctrl+P is the browser's", event: key("p", { ctrlKey: true }), shortcut: null },
    { description: "Cmd+B is the system's", event: key("b", { metaKey: true }), shortcut: null },
    { description: "Alt+F opens menus", event: key("f", { altKey: true }), shortcut: null },
    { description: "Ctrl+Alt+S (AltGr on some layouts)", event: key("s", { ctrlKey: true, altKey: true }), shortcut: null },
    { description: "Ctrl+Enter", event: key("Enter", { ctrlKey: true }), shortcut: null },
    { description: "a held key repeating", event: key("p", { repeat: true }), shortcut: null },
    { description: "a held Ctrl+S repeating", event: key("s", { ctrlKey: true, repeat: true }), shortcut: null },
    { description: "an input method composing", event: key("n", { isComposing: true }), shortcut: null },
    { description: "P typed into a text input", event: key("p", { on: "text" }), shortcut: null },
    { description: "P typed into a text area", event: key("p", { on: "area" }), shortcut: null },
    { description: "F in a select jumps to an option", event: key("f", { on: "select" }), shortcut: null },
    { description: "B inside rich text", event: key("b", { on: "rich" }), shortcut: null },
    { description: "Ctrl+S while typing notes", event: key("s", { ctrlKey: true, on: "area" }), shortcut: null },
    { description: "Enter in a text input", event: key("Enter", { on: "text" }), shortcut: null },
    { description: "Enter on a focused button presses it", event: key("Enter", { on: "button" }), shortcut: null },
    { description: "Enter on a focused link follows it", event: key("Enter", { on: "link" }), shortcut: null },
    { description: "Enter on a focused tab opens it", event: key("Enter", { on: "tab" }), shortcut: null },
    { description: "P on a focused button still records", event: key("p", { on: "button" }), shortcut: { kind: "record", result: "pass" } },
  ])("$description", ({ event, shortcut }) => {
    expect(runShortcut(event, { dialogOpen: false })).toEqual(shortcut);
  });

  test.each(["p", "Enter"])("%s does nothing while a dialog is open, and neither does Ctrl+S", (name) => {
    expect(runShortcut(key(name), { dialogOpen: true })).toBeNull();
    expect(runShortcut(key("s", { ctrlKey: true }), { dialogOpen: true })).toBeNull();
  });
});
