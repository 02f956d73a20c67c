// The text tools with inputs the size a QA engineer meets, through their own
// controls in the real window: JSON Formatter with 1 MB and 10 MB, JWT Decoder
// with a 6.7 MB token, Regex Tester with the date pattern over 1,025,000
// characters. Each row prints the work's own time and the longest frame gap
// while it runs, then the same while 20 characters are typed into the input.
// The 10 MB JSON and the token are also pasted with Ctrl+V through the system
// clipboard, as copied from another program (CLIPBOARD_OWNER, built by
// bench/run.sh from clipboard_owner.c) and as copied in the app itself, where
// the clipboard's read is part of the cost. JSON Diff compares a 10 MB pair.
// bench/run.sh runs this inside a throwaway desktop.
//
// TEXT_BENCH_ROWS picks rows (json-1mb,json-10mb,json-10mb-clipboard,
// json-10mb-other-program,jwt,jwt-other-program,regex,json-diff); typing stops once
// TEXT_BENCH_TYPE_LIMIT_MS have passed, so a page that takes minutes a
// keystroke still gives its figures.

import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { APP_ORIGIN, launchApp, pressKeys, waitFor, windowGeometry } from "../tests/e2e/desktop/harness.mjs";
import { reportStall, startFrameWatch, stopFrameWatch, timedInPage, typeInPage } from "./frame-watch.mjs";

const ROWS = (process.env.TEXT_BENCH_ROWS ?? "json-1mb,json-10mb,json-10mb-clipboard,json-10mb-other-program,jwt,jwt-other-program,regex,json-diff").split(",");
const TYPE_LIMIT_MS = Number(process.env.TEXT_BENCH_TYPE_LIMIT_MS ?? 120_000);
const TYPED = "abcdefghijklmnopqrst";

// The benchmark's text is built in the page, so megabytes never cross the driver.
const MAKE_JSON = `
  const rows = [];
  let length = 2;
  for (let i = 0; length < SIZE; i++) {
    const row = JSON.stringify({ id: i, name: "user " + i, email: "user" + i + "@example.com", active: i % 2 === 0, tags: ["smoke", "api"], score: i * 1.5 });
    rows.push(row);
    length += row.length + 1;
  }
  window.__benchText = "[" + rows.join(",") + "]";
`;
const MAKE_JWT = `
  const b64url = (text) => btoa(text).replace(/\\+/g, "-").replace(/\\//g, "_").replace(/=+$/, "");
  const claims = { sub: "1234567890", role: "admin", exp: 4102444800, items: [] };
  let length = 0;
  for (let i = 0; length < SIZE; i++) {
    const item = { id: i, scope: "read:item-" + i };
    claims.items.push(item);
    length += (JSON.stringify(item).length + 1) * 4 / 3;
  }
  window.__benchText = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" })) + "." + b64url(JSON.stringify(claims)) + ".c2lnbmF0dXJl";
`;
const MAKE_REGEX = `window.__benchText = "Released 2026-07-07, patched 2026-07-09. ".repeat(25000);`;

// The clipboard's side of a paste, made before the timing starts.
const CLIPBOARD = `
  window.__benchClipboard = new DataTransfer();
  window.__benchClipboard.setData("text/plain", window.__benchText);
`;

// Pastes the text into an emptied field: a paste event carrying it, as the
// clipboard delivers one. A page that leaves the paste to the field gets the
// field's whole value set instead, which is what the field's own paste does.
const pasteInto = (selector) => `
  const field = document.querySelector(${JSON.stringify(selector)});
  field.focus();
  field.setSelectionRange(0, field.value.length);
  const event = new ClipboardEvent("paste", { clipboardData: window.__benchClipboard, bubbles: true, cancelable: true });
  if (field.dispatchEvent(event)) {
    const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, window.__benchText);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }
`;
const clickButton = (text) => `[...document.querySelectorAll("button")].find((button) => button.textContent.trim() === ${JSON.stringify(text)}).click();`;
const buttonEnabled = (text) => `[...document.querySelectorAll("button")].some((button) => button.textContent.trim() === ${JSON.stringify(text)} && !button.disabled)`;
const PANEL = `document.querySelector("[data-slot=tool-panel]")`;
const shows = (text) => `${PANEL}.textContent.includes(${JSON.stringify(text)})`;

async function selectTool(driver, id, title) {
  await waitFor(
    () =>
      driver.executeScript(
        (id, title) => {
          const launch = [...document.querySelectorAll("button")].find((button) => button.textContent.trim() === "Launch Workspace");
          launch?.click();
          document.querySelector(`[data-tool-id='${id}']`)?.click();
          return document.getElementById("tool-panel-title")?.textContent === title;
        },
        id,
        title,
      ),
    { timeout: 20_000, what: `the ${title}` },
  );
}

// Marks a labelled field so a selector finds it.
const markField = (driver, label) =>
  driver.executeScript((label) => {
    const found = [...document.querySelectorAll("label")].find((element) => element.textContent === label);
    document.getElementById(found.htmlFor).setAttribute("data-bench-field", label);
  }, label);

// One keystroke a call, until all are typed or the time is up.
async function typeTwenty(driver, selector) {
  const keys = [];
  let worst = 0;
  const start = Date.now();
  for (const character of TYPED) {
    if (Date.now() - start > TYPE_LIMIT_MS) break;
    const result = await typeInPage(driver, selector, character, "true", { insert: true });
    if (result.error) return result;
    keys.push(result.worstKeyMs);
    worst = Math.max(worst, result.worst);
  }
  const sorted = [...keys].sort((a, b) => a - b);
  return { typed: keys.length, worstKeyMs: sorted[sorted.length - 1], medianKeyMs: sorted[Math.floor(sorted.length / 2)], worst };
}

const reportTyping = (label, result) => reportStall(`${label}, typing ${result.typed ?? 0} of ${TYPED.length} characters`, result);

const showsOutput = `[...document.querySelectorAll("label")].some((label) => label.textContent === "Formatted output") || ${PANEL}.querySelector("[role=alert]") !== null`;

async function jsonRow(driver, sizeMb) {
  const label = `JSON Formatter, ${sizeMb} MB`;
  await selectTool(driver, "json-formatter", "JSON Formatter");
  await driver.executeScript(MAKE_JSON.replace("SIZE", String(sizeMb * 1_000_000)) + CLIPBOARD);
  const selector = "textarea[aria-label='JSON input']";
  reportStall(`${label}, paste`, await timedInPage(driver, pasteInto(selector), buttonEnabled("Format")));
  reportStall(`${label}, Format`, await timedInPage(driver, clickButton("Format"), showsOutput));
  reportTyping(label, await typeTwenty(driver, selector));
}

// The text a snippet builds, made here for a program outside the page.
function textHere(make, size) {
  const here = {};
  new Function("window", make.replace("SIZE", String(size)))(here);
  return here.__benchText;
}

// Owns the system clipboard with `text` until the returned stop is called.
async function otherProgramCopies(text) {
  const owner = process.env.CLIPBOARD_OWNER;
  if (!owner) throw new Error("CLIPBOARD_OWNER is not set (bench/run.sh builds it)");
  const folder = mkdtempSync(join(tmpdir(), "text-bench-"));
  writeFileSync(join(folder, "copied.txt"), text);
  const child = spawn(owner, [join(folder, "copied.txt")], { stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    child.stdout.once("data", resolve);
    child.once("exit", (code) => reject(new Error(`the clipboard owner ended with ${code}`)));
  });
  return () => {
    child.kill();
    rmSync(folder, { recursive: true, force: true });
  };
}

// Ctrl+V in the window, so the text comes from the system clipboard; timed
// from the key press to the painted frame with the tool's button on. The text
// is on the clipboard already: copied in the app (`make`, run in the page) or
// by another program.
async function clipboardRow(app, { label, tool, title, selector, button, make, size, otherProgram }) {
  const { driver } = app;
  await selectTool(driver, tool, title);
  let stop = () => {};
  if (otherProgram) stop = await otherProgramCopies(textHere(make, size));
  try {
    if (!otherProgram) {
      const written = await driver.executeAsyncScript(
        make.replace("SIZE", String(size)) + "navigator.clipboard.writeText(window.__benchText).then(() => arguments[0](true), (error) => arguments[0](String(error)));",
      );
      if (written !== true) throw new Error(`${label}: the clipboard refused the text: ${written}`);
    }
    const { id } = await windowGeometry(app);
    spawnSync("xdotool", ["windowactivate", id], { timeout: 10_000 });
    await waitFor(() => spawnSync("xdotool", ["getactivewindow"], { encoding: "utf8" }).stdout.trim() === id, { what: "the window to have the focus" });
    await driver.executeScript((selector) => document.querySelector(selector).focus(), selector);
    await startFrameWatch(driver);
    pressKeys("ctrl+v");
    await waitFor(() => driver.executeScript(`return ${buttonEnabled(button)}`), { timeout: 300_000, interval: 5, what: `${button} to be on` });
    reportStall(label, await stopFrameWatch(driver));
  } finally {
    stop();
  }
}

const JSON_CLIPBOARD = { tool: "json-formatter", title: "JSON Formatter", selector: "textarea[aria-label='JSON input']", button: "Format", make: MAKE_JSON, size: 10_000_000 };
const JWT_CLIPBOARD = { tool: "jwt-decoder", title: "JWT Decoder", selector: "textarea[aria-label='JWT token']", button: "Decode", make: MAKE_JWT, size: 6_700_000 };

// Two 10 MB documents that differ in one place, each pasted into its box.
async function jsonDiffRow(driver) {
  const label = "JSON Diff, two 10 MB documents";
  await selectTool(driver, "json-diff", "JSON Diff");
  await driver.executeScript(MAKE_JSON.replace("SIZE", String(10_000_000)) + CLIPBOARD);
  await markField(driver, "Before");
  await markField(driver, "After");
  await driver.executeScript(pasteInto("[data-bench-field=Before]"));
  await driver.executeScript(`
    window.__benchText = window.__benchText.replace('"name":"user 0"', '"name":"user zero"');
    ${CLIPBOARD}
    ${pasteInto("[data-bench-field=After]")}
  `);
  await waitFor(() => driver.executeScript(`return ${buttonEnabled("Compare")}`), { what: "Compare to be on" });
  reportStall(`${label}, Compare`, await timedInPage(driver, clickButton("Compare"), `${PANEL}.querySelector("[data-slot=json-diff-list]") !== null || ${PANEL}.querySelector("[role=alert]") !== null`));
  const listed = await driver.executeScript(`return ${PANEL}.querySelectorAll("[data-slot=json-diff-list] li").length`);
  console.log(`${label}: ${listed} difference(s) listed`);
}

async function jwtRow(driver) {
  const label = "JWT Decoder, 6.7 MB token";
  await selectTool(driver, "jwt-decoder", "JWT Decoder");
  await driver.executeScript(MAKE_JWT.replace("SIZE", String(6_700_000)) + CLIPBOARD);
  const selector = "textarea[aria-label='JWT token']";
  reportStall(`${label}, paste`, await timedInPage(driver, pasteInto(selector), buttonEnabled("Decode")));
  reportStall(`${label}, Decode`, await timedInPage(driver, clickButton("Decode"), `${shows("JWT format valid")} || ${shows("Invalid JWT")}`));
  reportTyping(label, await typeTwenty(driver, selector));
}

async function regexRow(driver) {
  const label = "Regex Tester, date pattern on 1,025,000 characters";
  await selectTool(driver, "regex-tester", "Regex Tester");
  await driver.executeScript(MAKE_REGEX + CLIPBOARD);
  await markField(driver, "Pattern");
  await driver.executeScript(() => {
    const field = document.querySelector("[data-bench-field=Pattern]");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, field.placeholder);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await markField(driver, "Test string");
  const selector = "[data-bench-field='Test string']";
  const answered = `${shows("500 matches")} || ${shows("Matching was stopped")}`;
  reportStall(`${label}, paste and match`, await timedInPage(driver, pasteInto(selector), answered));
  const timedOut = await driver.executeScript(`return ${shows("Matching was stopped")}`);
  console.log(`${label}: ${timedOut ? "TIMED OUT (declared a runaway pattern)" : "answered with 500 matches"}`);
  reportTyping(label, await typeTwenty(driver, selector));
}

const app = await launchApp();
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 900_000 });
  for (const row of ROWS) {
    // A fresh page for each row, so one row's leftovers never slow the next.
    await driver.get(`${APP_ORIGIN}/tools`);
    if (row === "json-1mb") await jsonRow(driver, 1);
    else if (row === "json-10mb") await jsonRow(driver, 10);
    else if (row === "json-10mb-clipboard") await clipboardRow(app, { ...JSON_CLIPBOARD, label: "JSON Formatter, 10 MB, Ctrl+V of a text copied in the app" });
    else if (row === "json-10mb-other-program")
      await clipboardRow(app, { ...JSON_CLIPBOARD, label: "JSON Formatter, 10 MB, Ctrl+V of a text copied in another program", otherProgram: true });
    else if (row === "jwt") await jwtRow(driver);
    else if (row === "jwt-other-program") await clipboardRow(app, { ...JWT_CLIPBOARD, label: "JWT Decoder, 6.7 MB token, Ctrl+V of a token copied in another program", otherProgram: true });
    else if (row === "regex") await regexRow(driver);
    else if (row === "json-diff") await jsonDiffRow(driver);
    else throw new Error(`unknown row ${row}`);
  }
} finally {
  await app.quit();
}
