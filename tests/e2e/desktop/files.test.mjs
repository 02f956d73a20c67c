import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, appWindows, freshHome, invoke, launchApp, pressKeys, waitFor } from "./harness.mjs";

// Files, dialogs and external links as the pages use them. The save dialog
// answers through TEVARION_TEST_SAVE_PATH and the opener writes what it would
// open to TEVARION_TEST_OPENED_LOG (both exist only in test builds).
describe("files, dialogs and links", () => {
  let app;
  let home;
  let savePath;
  let openedLog;

  const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8").split("\n").filter(Boolean) : []);

  before(async () => {
    home = freshHome();
    savePath = join(home.root, "chosen", "login-suite.json");
    mkdirSync(dirname(savePath), { recursive: true });
    openedLog = join(home.root, "opened.log");
    home.env.TEVARION_TEST_SAVE_PATH = savePath;
    home.env.TEVARION_TEST_OPENED_LOG = openedLog;
    app = await launchApp({ home });
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION__)), {
      what: "the bridge object",
    });
  });
  after(async () => {
    await app?.quit();
  });

  test("binary evidence bytes round-trip through the data folder", async () => {
    const result = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const { invoke } = window.__TEVARION__;
      const appData = { baseDir: "AppData" };
      (async () => {
        const bytes = Uint8Array.from({ length: 256 }, (_, i) => i);
        const before = await invoke("plugin:fs|exists", { path: "evidence/local-guest", options: appData });
        await invoke("plugin:fs|mkdir", { path: "evidence/local-guest", options: { ...appData, recursive: true } });
        await invoke("plugin:fs|write_file", bytes, {
          headers: { path: "evidence/local-guest/item-1", options: JSON.stringify(appData) },
        });
        const back = await invoke("plugin:fs|read_file", { path: "evidence/local-guest/item-1", options: appData });
        await invoke("plugin:fs|remove", { path: "evidence/local-guest/already-gone", options: appData });
        return { before, isArrayBuffer: back instanceof ArrayBuffer, bytes: Array.from(new Uint8Array(back)) };
      })().then(done, (error) => done({ error: error.message }));
    });
    const all = Array.from({ length: 256 }, (_, i) => i);
    assert.deepEqual(result, { before: false, isArrayBuffer: true, bytes: all });
    assert.deepEqual([...readFileSync(join(home.dataDir, "evidence", "local-guest", "item-1"))], all);
  });

  test("a path outside the app's folders and the user's picks is refused", async () => {
    const outside = join(home.root, "not-picked.txt");
    const reply = await invoke(app.driver, "plugin:fs|write_text_file", { path: outside, data: "x" });
    assert.deepEqual(reply, { ok: false, name: "Error", message: `Access to ${outside} is not allowed` });
    assert.equal(existsSync(outside), false);
  });

  test("a file saved through the save dialog lands where the user chose", async () => {
    const picked = await invoke(app.driver, "plugin:dialog|save", {
      defaultPath: "login-suite.json",
      filters: [{ name: "JSON", extensions: ["json"] }],
    });
    assert.deepEqual(picked, { ok: true, value: savePath });

    const written = await invoke(app.driver, "plugin:fs|write_text_file", { path: savePath, data: '{"cases":[]}' });
    assert.deepEqual(written, { ok: true, value: null });
    assert.equal(readFileSync(savePath, "utf8"), '{"cases":[]}');

    const sibling = join(dirname(savePath), "other.json");
    const refused = await invoke(app.driver, "plugin:fs|write_text_file", { path: sibling, data: "x" });
    assert.equal(refused.message, `Access to ${sibling} is not allowed`);
  });

  test("the opener refuses file: URLs and opens https ones", async () => {
    const refused = await invoke(app.driver, "plugin:opener|open_url", { url: "file:///etc/passwd" });
    assert.deepEqual(refused, { ok: false, name: "Error", message: "Not allowed to open URL file:///etc/passwd" });

    const done = await invoke(app.driver, "plugin:opener|open_url", { url: "https://example.com/docs" });
    assert.deepEqual(done, { ok: true, value: null });
    assert.deepEqual(opened(), ["https://example.com/docs"]);
  });

  test("a Ctrl-click or a new-window link opens through the opener while the page stays put", async () => {
    const { driver } = app;
    const page = await driver.executeScript(() => location.href);
    await driver.executeScript(() => {
      const add = (id, href, target) => {
        const link = document.createElement("a");
        link.id = id;
        link.href = href;
        if (target) link.target = target;
        link.textContent = id;
        link.style.cssText = "display:block;position:relative;z-index:2147483647;background:#fff;font-size:20px";
        document.body.prepend(link);
      };
      add("ticket", "https://tracker.example.com/browse/QA-42");
      add("help", "https://ollama.example.com/help", "_blank");
    });
    const before = opened().length;

    await driver.actions().keyDown(Key.CONTROL).click(driver.findElement(By.id("ticket"))).keyUp(Key.CONTROL).perform();
    await driver.findElement(By.id("help")).click();
    await waitFor(() => opened().length >= before + 2, { what: "both links in the opened-URL log" });
    await delay(300);

    assert.deepEqual(opened().slice(before), [
      "https://tracker.example.com/browse/QA-42",
      "https://ollama.example.com/help",
    ]);
    assert.equal(await driver.executeScript(() => location.href), page);
    assert.ok(page.startsWith(APP_ORIGIN));
  });
});

// Waits for the window, gives it the keyboard and types into it.
async function focusWindow(pid, matches, what) {
  const window = await waitFor(() => appWindows(pid).find(matches), { what });
  execFileSync("xdotool", ["windowactivate", "--sync", window.id]);
  return window;
}

describe("the real save dialog", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION__)), {
      what: "the bridge object",
    });
  });
  after(async () => {
    await app?.quit();
  });

  // Starts the save dialog; the page's promise settles into window.__saved.
  const startSave = () =>
    app.driver.executeScript(() => {
      window.__saved = "pending";
      window.__TEVARION__.invoke("plugin:dialog|save", {
        defaultPath: "report.final.pdf",
        filters: [{ name: "PDF", extensions: ["pdf"] }],
      }).then(
        (path) => (window.__saved = { path }),
        (error) => (window.__saved = { error: error.message }),
      );
    });
  const saved = () =>
    waitFor(() => app.driver.executeScript(() => window.__saved !== "pending" && window.__saved), {
      what: "the save dialog's answer",
    });
  const saveDialog = (window) => window.title === "Save File";

  test("cancelling answers null; replacing a file asks first and admits the file", async () => {
    await startSave();
    await focusWindow(app.pid, saveDialog, "the save dialog");
    // The page keeps running while the dialog is open.
    assert.equal(await app.driver.executeScript(() => 1 + 1), 2);
    pressKeys("Escape");
    assert.deepEqual(await saved(), { path: null });

    const target = join(app.home.root, "existing.pdf");
    writeFileSync(target, "old");
    await startSave();
    await focusWindow(app.pid, saveDialog, "the save dialog");
    pressKeys("ctrl+a");
    execFileSync("xdotool", ["type", "--delay", "5", target]);
    const known = new Set(appWindows(app.pid).map((window) => window.id));
    const confirmation = (window) => !known.has(window.id);
    pressKeys("Return");
    // The location entry's completion popup can take the first Return.
    const appeared = await waitFor(() => appWindows(app.pid).some(confirmation), {
      timeout: 3_000,
      what: "the replace confirmation",
    }).catch(() => false);
    if (!appeared) pressKeys("Return");
    await focusWindow(app.pid, confirmation, "the replace confirmation");
    pressKeys("alt+r");
    assert.deepEqual(await saved(), { path: target });

    const written = await invoke(app.driver, "plugin:fs|write_text_file", { path: target, data: "%PDF-1.7" });
    assert.deepEqual(written, { ok: true, value: null });
    assert.equal(readFileSync(target, "utf8"), "%PDF-1.7");
  });
});
