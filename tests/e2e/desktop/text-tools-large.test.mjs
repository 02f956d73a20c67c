// The text tools with inputs of megabytes: a long paste keeps only its head
// in the box, the answer comes and the page shows a bounded part of it, while
// Copy and Download still take the whole.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, statSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { launchToolbox, pressKeys, waitFor, waitForText, windowGeometry } from "./harness.mjs";

async function selectTool(driver, id, title) {
  await waitFor(
    () =>
      driver.executeScript(
        (id, title) => {
          document.querySelector(`[data-tool-id='${id}']`)?.click();
          return document.getElementById("tool-panel-title")?.textContent === title;
        },
        id,
        title,
      ),
    { what: `the ${title}` },
  );
}

// Sets a field's whole value from a text built in the page, as a script does.
// A script string: the page's policy refuses `new Function`.
const paste = (driver, selector, build) =>
  driver.executeScript(`
    const field = document.querySelector(${JSON.stringify(selector)});
    const value = (() => { ${build} })();
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  `);

// A paste as the user makes one: the text goes on the system clipboard, and
// Ctrl+V is pressed in the window with the field focused.
async function clipboardPaste(app, selector, build) {
  const { driver } = app;
  const written = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__pasted = (() => { ${build} })();
    navigator.clipboard.writeText(window.__pasted).then(() => done(true), (error) => done(String(error)));
  `);
  assert.equal(written, true);
  const { id } = await windowGeometry(app);
  spawnSync("xdotool", ["windowactivate", id], { timeout: 10_000 });
  await waitFor(() => spawnSync("xdotool", ["getactivewindow"], { encoding: "utf8", timeout: 5_000 }).stdout.trim() === id, {
    what: "the window to have the focus",
  });
  await driver.executeScript((selector) => document.querySelector(selector).focus(), selector);
  pressKeys("ctrl+v");
}

const click = (driver, text) =>
  driver.executeScript((text) => [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === text).click(), text);

const BIG_JSON = `
  const rows = [];
  for (let i = 0; i < 120000; i++) rows.push({ id: i, name: "user " + i, email: "user" + i + "@example.com", tags: ["smoke", "api"] });
  return JSON.stringify(rows);
`;

describe("big inputs in the text tools", () => {
  let app;
  let savePath;
  before(async () => {
    ({ app, savePath } = await launchToolbox());
    await app.driver.manage().setTimeouts({ script: 120_000 });
  });
  after(() => app?.quit());

  test("a 10 MB JSON pasted keeps its head in the box, formats whole, and Copy and Download take all of it", async () => {
    const { driver } = app;
    await selectTool(driver, "json-formatter", "JSON Formatter");
    await clipboardPaste(app, "textarea[aria-label='JSON input']", BIG_JSON);
    await waitFor(() => driver.executeScript(() => document.querySelector("[data-slot=held-note]") !== null), {
      timeout: 60_000,
      what: "the note of the held paste",
    });
    const input = await driver.executeScript(() => {
      const value = document.querySelector("textarea[aria-label='JSON input']").value;
      return { length: value.length, start: window.__pasted.startsWith(value), total: window.__pasted.length };
    });
    assert.ok(input.total > 10_000_000, `the paste is ${input.total} characters`);
    assert.ok(input.length > 0 && input.length <= 10_000, `the box holds ${input.length} characters`);
    assert.equal(input.start, true);
    assert.match(
      await driver.executeScript(() => document.querySelector("[data-slot=held-note]").textContent),
      /^Showing the start of a long paste for editing; \d+\.\d\d MB more are kept after it as pasted\.Drop the rest$/,
    );
    await waitForText(driver, "Large input: the tool works on it only when you ask, not as you type.");
    await click(driver, "Format");
    await waitFor(() => driver.executeScript(() => document.querySelector("[data-slot=preview-note]") !== null), {
      timeout: 60_000,
      what: "the formatted preview",
    });
    const expected = await driver.executeScript(`
      const whole = JSON.stringify(JSON.parse((() => { ${BIG_JSON} })()), null, 2);
      window.__expected = whole;
      return { length: whole.length, head: whole.slice(0, 40) };
    `);
    const shown = await driver.executeScript(() => {
      const label = [...document.querySelectorAll("label")].find((element) => element.textContent === "Formatted output");
      const output = document.getElementById(label.htmlFor);
      return { length: output.value.length, head: output.value.slice(0, 40), note: document.querySelector("[data-slot=preview-note]").textContent };
    });
    assert.equal(shown.head, expected.head);
    assert.ok(shown.length <= 20_000, `the preview holds ${shown.length} characters`);
    assert.match(shown.note, /^Showing the first 1\d\.\d KB of \d+\.\d\d MB\.$/);

    await click(driver, "Copy");
    const copied = await driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      navigator.clipboard.readText().then(
        (text) => done(text === window.__expected),
        (error) => done(String(error)),
      );
    });
    assert.equal(copied, true);

    rmSync(savePath, { force: true });
    await click(driver, "Download");
    await waitFor(() => existsSync(savePath) && statSync(savePath).size >= expected.length, { timeout: 60_000, what: "the saved file" });
    const saved = readFileSync(savePath, "utf8");
    assert.equal(saved.length, expected.length);
    assert.equal(saved.slice(0, 40), expected.head);
    assert.ok(saved.endsWith("}\n]"));
  });

  test("Ctrl+V of a short text goes in at the caret, as the engine's own paste", async () => {
    const { driver } = app;
    await selectTool(driver, "jwt-decoder", "JWT Decoder");
    const box = "textarea[aria-label='JWT token']";
    await driver.executeScript((box) => {
      const field = document.querySelector(box);
      field.focus();
      document.execCommand("insertText", false, "head.tail");
      field.setSelectionRange(5, 5);
    }, box);
    await clipboardPaste(app, box, 'return "body.";');
    // The caret stays where the focus put it: clipboardPaste only focuses.
    await waitFor(() => driver.executeScript((box) => document.querySelector(box).value === "head.body.tail", box), { what: "the short paste" });
    assert.equal(await driver.executeScript(() => document.querySelector("[data-slot=held-note]")), null);
  });

  test("the date pattern over a million characters is answered, not taken for a runaway", async () => {
    const { driver } = app;
    await selectTool(driver, "regex-tester", "Regex Tester");
    await driver.executeScript(() => {
      const pattern = document.getElementById([...document.querySelectorAll("label")].find((label) => label.textContent === "Pattern").htmlFor);
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(pattern, pattern.placeholder);
      pattern.dispatchEvent(new Event("input", { bubbles: true }));
      const text = document.getElementById([...document.querySelectorAll("label")].find((label) => label.textContent === "Test string").htmlFor);
      text.setAttribute("data-test-string", "");
    });
    await paste(driver, "[data-test-string]", 'return "Released 2026-07-07, patched 2026-07-09. ".repeat(25000);');
    await waitForText(driver, "500 matches", { timeout: 20_000 });
    const shown = await driver.executeScript(() => ({
      marks: document.querySelectorAll("[data-slot=regex-highlight] mark").length,
      first: document.querySelector("[data-slot=regex-highlight] mark").textContent,
      alert: document.querySelector("[role=alert]")?.textContent ?? null,
      note: document.querySelector("[data-slot=preview-note]")?.textContent ?? null,
      box: document.querySelector("[data-test-string]").value.length,
    }));
    // Set whole by a script, the box is still cut to a head.
    assert.ok(shown.box <= 10_000, `the box holds ${shown.box} characters`);
    assert.equal(shown.alert, null);
    assert.equal(shown.first, "2026-07-07");
    assert.ok(shown.marks > 0 && shown.marks <= 500, `${shown.marks} marks`);
    assert.equal(shown.note, "Showing the first 4.9 KB of 1001.0 KB.");
  });
});
