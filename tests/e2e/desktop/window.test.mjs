import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, freshHome, invoke, launchApp, runDirect, screenPoint, waitFor, waitForText, windowGeometry } from "./harness.mjs";

describe("the main window", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
  });
  after(() => app?.quit());

  test('is titled "Tevarion", 800×600, with no native decorations', async () => {
    const window = await windowGeometry(app);
    assert.equal(window.title, "Tevarion");
    assert.deepEqual({ width: window.width, height: window.height }, { width: 800, height: 600 });
    assert.equal(window.decorated, false, "the window asks the window manager for decorations");
    assert.deepEqual(window.frameExtents, [0, 0, 0, 0], "the window manager drew a frame");
  });

  // A hover title shows as a GTK tooltip: a window of the app's own process,
  // titled with the program's name, which xdotool matches as "Tevarion".
  test("is the one window the tests find while a hover title shows its tooltip", async () => {
    const view = await windowGeometry(app);
    const { id } = view;
    const { driver } = app;
    const hint = await driver.executeScript(() => {
      const button = document.createElement("button");
      button.id = "hover-hint";
      button.textContent = "hint";
      button.title = "A hover title";
      button.style.cssText = "position:fixed;left:300px;top:300px;z-index:9999";
      return document.body.appendChild(button);
    });
    try {
      // The real pointer into the page, then onto the button, where it rests:
      // GTK shows a tooltip from the pointer's own motion.
      const [x, y] = await screenPoint(driver, view, "#hover-hint");
      spawnSync("xdotool", ["mousemove", String(x - 200), String(y + 150)]);
      await delay(100);
      spawnSync("xdotool", ["mousemove", String(x), String(y)]);
      const named = () => spawnSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid), "--name", "^Tevarion$"], { encoding: "utf8" });
      await waitFor(() => named().stdout.split("\n").filter(Boolean).length === 2, { what: "the tooltip's window" });
      assert.equal((await windowGeometry(app)).id, id);
    } finally {
      await driver.executeScript((button) => button.remove(), hint);
    }
  });

  test("shows the index page served from the app origin", async () => {
    const page = await app.driver.executeScript(() => ({
      origin: location.origin,
      path: location.pathname,
      title: document.title,
    }));
    assert.deepEqual(page, { origin: APP_ORIGIN, path: "/index.html", title: "Tevarion" });

    const heading = await app.driver.findElement(By.css("h1"));
    assert.equal(await heading.getText(), "Tevarion");
    assert.equal(await heading.isDisplayed(), true);
    const version = await app.driver.findElement(By.xpath("//p[normalize-space()='v1.5.0']"));
    assert.equal(await version.isDisplayed(), true);
  });

  test("rejects commands the host does not know or does not allow, with an Error", async () => {
    assert.deepEqual(await invoke(app.driver, "no_such_command"), {
      ok: false,
      name: "Error",
      message: "Command no_such_command not found",
    });
    assert.deepEqual(await invoke(app.driver, "plugin:fs|read_text_file", { path: "/etc/hostname" }), {
      ok: false,
      name: "Error",
      message: "Command plugin:fs|read_text_file not allowed by ACL",
    });
  });

  test("arguments nested far too deep are refused and the host keeps answering", async () => {
    const replies = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const nested = (depth) => {
        let value = [];
        for (let i = 0; i < depth; i++) value = [value];
        return value;
      };
      // The engine's own JSON.stringify stops far short of a million levels,
      // so that depth goes as raw message text, as a forged script would send it.
      const raw = "forged\n\"plugin:fs|exists\"\n{\"path\":" + "[".repeat(1e6) + "]".repeat(1e6) + "}";
      const settle = (promise) => promise.then(() => "resolved", (error) => error.message);
      const bridge = window.__TEVARION__;
      Promise.all([
        settle(bridge.invoke("plugin:fs|exists", { path: nested(20000) })),
        settle(bridge.invoke("plugin:sql|select", { db: "sqlite:tevarion.db", query: "SELECT 1", values: nested(20000) })),
        settle(window.webkit.messageHandlers.tevarion.postMessage(raw)),
      ]).then(done);
    });
    assert.deepEqual(replies, ["Malformed command message", "Malformed command message", "Malformed command message"]);
    assert.deepEqual(await invoke(app.driver, "plugin:app|version"), { ok: true, value: "1.5.0" });
  });

  test("script in the page cannot take the main frame off the app's origin", async () => {
    await app.driver.executeScript(() => {
      window.__stayed = true;
    });
    const targets = [
      "about:blank",
      "about:srcdoc",
      "webkit-pdfjs-viewer://pdfjs/web/viewer.html",
      "data:text/html,<p>elsewhere</p>",
      "file:///etc/hostname",
      "http://127.0.0.1:9/",
    ];
    for (const target of targets) {
      await app.driver.executeScript((to) => {
        location.href = to;
      }, target);
      await delay(400);
      const page = await app.driver.executeScript(() => ({ href: location.href, stayed: window.__stayed === true }));
      assert.deepEqual(page, { href: `${APP_ORIGIN}/index.html`, stayed: true }, target);
    }
    assert.deepEqual(await invoke(app.driver, "plugin:app|version"), { ok: true, value: "1.5.0" });
  });
});

describe("web view storage", () => {
  test("keeps a local-storage value across a restart with the same home", async () => {
    const home = freshHome();
    const value = `kept-${process.pid}-${Date.now()}`;

    const first = await launchApp({ home });
    try {
      const before = await first.driver.executeScript(() => localStorage.getItem("e2e-restart"));
      assert.equal(before, null, "a fresh home starts with empty storage");
      await first.driver.executeScript((v) => localStorage.setItem("e2e-restart", v), value);
    } finally {
      await first.quit();
    }
    const webview = join(home.dataDir, "webview");
    assert.ok(existsSync(webview) && readdirSync(webview).length > 0, `nothing stored under ${webview}`);

    const second = await launchApp({ home });
    try {
      const after = await second.driver.executeScript(() => localStorage.getItem("e2e-restart"));
      assert.equal(after, value);
    } finally {
      await second.quit();
    }
  });
});

describe("start-up failure", () => {
  test("exits 101 with one line on stderr when the display cannot be opened", () => {
    const result = runDirect({ unset: ["DISPLAY", "WAYLAND_DISPLAY"] });
    assert.equal(result.signal, null);
    assert.equal(result.status, 101);
    const lines = result.stderr.split("\n").filter((line) => line !== "");
    assert.equal(lines.length, 1, `stderr was:\n${result.stderr}`);
    assert.match(lines[0], /^running the application failed: cannot open the display\b/);
  });
});
