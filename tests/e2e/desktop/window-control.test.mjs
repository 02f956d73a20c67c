import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";

import { appBinary, freshHome, invoke, launchApp, waitFor, windowGeometry } from "./harness.mjs";

function xdotool(...args) {
  return execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();
}

function waitForBridge(driver) {
  return waitFor(
    () => driver.executeScript(() => document.readyState === "complete" && Boolean(window.__TEVARION__)),
    { what: "the page and its bridge" },
  );
}

async function windowValue(driver, command) {
  const answer = await invoke(driver, `plugin:window|${command}`, { label: "main" });
  assert.equal(answer.ok, true, `${command} failed: ${answer.message}`);
  return answer.value;
}

function waitForMaximized(driver, wanted) {
  return waitFor(async () => (await windowValue(driver, "is_maximized")) === wanted, {
    what: `is_maximized to become ${wanted}`,
  });
}

// Subscribes the page to the window's resize events the way the title bar does.
function listenToResize(driver) {
  return driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    window.__resizes = [];
    const handler = window.__TEVARION__.transformCallback((event) => window.__resizes.push(event));
    window.__TEVARION__.invoke("plugin:event|listen", {
      event: "tevarion://resize",
      target: { kind: "Window", label: "main" },
      handler,
    }).then(done, (error) => done(error.message));
  });
}

// A title bar like the page's: a drag region holding a button.
function addTitleBar(driver) {
  return driver.executeScript(() => {
    const bar = document.createElement("header");
    bar.setAttribute("data-tevarion-drag-region", "");
    bar.style.cssText = "position:fixed;left:0;top:0;width:100%;height:56px;z-index:99;background:#ddd";
    const button = document.createElement("button");
    button.textContent = "Minimize";
    button.style.cssText = "position:absolute;left:300px;top:10px;width:80px;height:36px";
    window.__clicks = 0;
    button.addEventListener("click", () => window.__clicks++);
    bar.appendChild(button);
    document.body.appendChild(bar);
  });
}

// Presses at (x, y), moves by (dx, dy) in steps and releases, as a hand would.
async function drag(x, y, dx, dy) {
  xdotool("mousemove", x, y);
  await delay(100);
  xdotool("mousedown", 1);
  for (let step = 1; step <= 10; step++) {
    xdotool("mousemove", Math.round(x + (dx * step) / 10), Math.round(y + (dy * step) / 10));
    await delay(40);
  }
  await delay(200);
  xdotool("mouseup", 1);
  await delay(300);
}

describe("window control from the page", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForBridge(app.driver);
  });
  after(() => app?.quit());

  test("toggle_maximize and is_maximized, with resize events heard through listen", async () => {
    const id = await listenToResize(app.driver);
    assert.equal(typeof id, "number", `listen answered ${id}`);
    assert.equal(await windowValue(app.driver, "is_maximized"), false);

    assert.equal(await windowValue(app.driver, "toggle_maximize"), null);
    await waitForMaximized(app.driver, true);
    const maximized = await windowGeometry(app);
    assert.ok(maximized.width > 800 && maximized.height > 600, `maximized to ${maximized.width}×${maximized.height}`);
    const grown = await waitFor(
      () => app.driver.executeScript(() => window.__resizes.find((e) => e.payload.width > 800)),
      { what: "a resize event with the maximized size" },
    );
    assert.equal(grown.event, "tevarion://resize");
    assert.equal(grown.id, id);
    assert.deepEqual(grown.payload, { width: maximized.width, height: maximized.height });

    await app.driver.executeScript(() => (window.__resizes = []));
    assert.equal(await windowValue(app.driver, "toggle_maximize"), null);
    await waitForMaximized(app.driver, false);
    const restored = await waitFor(
      () => app.driver.executeScript(() => window.__resizes.find((e) => e.payload.width === 800)),
      { what: "a resize event with the restored size" },
    );
    assert.deepEqual(restored.payload, { width: 800, height: 600 });
    assert.deepEqual(await windowValue(app.driver, "inner_size"), { width: 800, height: 600 });
  });

  test("minimize hides the window until it is activated again", async () => {
    const { id } = await windowGeometry(app);
    assert.equal(await windowValue(app.driver, "minimize"), null);
    await waitFor(async () => (await windowValue(app.driver, "is_minimized")) === true, { what: "is_minimized" });
    assert.match(execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" }), /_NET_WM_STATE_HIDDEN/);
    xdotool("windowactivate", "--sync", id);
    await waitFor(async () => (await windowValue(app.driver, "is_minimized")) === false, { what: "the window back" });
  });

  test("a drag region moves the window; its button keeps its click; a double click maximizes", async () => {
    await addTitleBar(app.driver);
    const start = await windowGeometry(app);
    xdotool("windowactivate", "--sync", start.id);

    await drag(start.x + 100, start.y + 20, 150, 90);
    const moved = await waitFor(async () => {
      const now = await windowGeometry(app);
      return (now.x !== start.x || now.y !== start.y) && now;
    }, { what: "the window to move" });
    assert.ok(Math.abs(moved.x - start.x - 150) <= 4, `moved from x ${start.x} to ${moved.x}`);
    assert.ok(Math.abs(moved.y - start.y - 90) <= 4, `moved from y ${start.y} to ${moved.y}`);

    // Clicking, and pressing and dragging, on the button stay with the page.
    xdotool("mousemove", moved.x + 340, moved.y + 28);
    await delay(100);
    xdotool("click", 1);
    await waitFor(() => app.driver.executeScript(() => window.__clicks === 1), { what: "the button's click" });
    await drag(moved.x + 340, moved.y + 28, 120, 80);
    const still = await windowGeometry(app);
    assert.deepEqual({ x: still.x, y: still.y }, { x: moved.x, y: moved.y });

    xdotool("mousemove", moved.x + 150, moved.y + 20);
    await delay(100);
    xdotool("click", "--repeat", 2, "--delay", 80, 1);
    await waitForMaximized(app.driver, true);
    const maximized = await windowGeometry(app);
    xdotool("mousemove", maximized.x + 150, maximized.y + 20);
    // The same point of the page within the double-click time would count as
    // a third and fourth click.
    await delay(800);
    xdotool("click", "--repeat", 2, "--delay", 80, 1);
    await waitForMaximized(app.driver, false);
  });

  test("a reloaded page hears nothing for the listeners of the page before it", async () => {
    const before = await listenToResize(app.driver);
    await app.driver.navigate().refresh();
    await waitForBridge(app.driver);
    // The new page's callback ids start again, so the old listener's handler
    // would now name this callback.
    const handler = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      window.__heard = [];
      const id = window.__TEVARION__.transformCallback((event) => window.__heard.push(event));
      window.__TEVARION__.invoke("plugin:event|listen", { event: "custom-ping", handler: id }).then(() => done(id));
    });
    assert.equal(typeof before, "number");
    assert.equal(typeof handler, "number");

    await windowValue(app.driver, "toggle_maximize");
    await waitForMaximized(app.driver, true);
    await windowValue(app.driver, "toggle_maximize");
    await waitForMaximized(app.driver, false);
    assert.deepEqual(await invoke(app.driver, "plugin:event|emit", { event: "custom-ping", payload: 1 }), {
      ok: true,
      value: null,
    });
    const heard = await waitFor(
      () => app.driver.executeScript(() => window.__heard.length > 0 && window.__heard),
      { what: "the ping" },
    );
    assert.deepEqual(heard.map((event) => event.event), ["custom-ping"]);
  });

  test("the tray is granted but no such plug-in exists", async () => {
    assert.deepEqual(await invoke(app.driver, "plugin:tray|new", {}), {
      ok: false,
      name: "Error",
      message: "plugin tray not found",
    });
  });

  test("the shell's own plug-ins answer", async () => {
    assert.deepEqual(await invoke(app.driver, "plugin:app|identifier"), { ok: true, value: "com.tevarion.app" });
    assert.deepEqual(await invoke(app.driver, "plugin:app|version"), { ok: true, value: "1.5.0" });
    assert.deepEqual(await invoke(app.driver, "plugin:window|get_all_windows"), { ok: true, value: ["main"] });
    assert.deepEqual(await invoke(app.driver, "plugin:window|title", { label: "main" }), { ok: true, value: "Tevarion" });
    const monitors = await invoke(app.driver, "plugin:window|available_monitors", { label: "main" });
    assert.equal(monitors.ok, true);
    assert.deepEqual(monitors.value.map((m) => m.size), [{ width: 1280, height: 800 }]);
    const dataDir = await invoke(app.driver, "plugin:path|resolve_directory", { directory: "AppData" });
    assert.deepEqual(dataDir, { ok: true, value: app.home.dataDir });
  });
});

describe("closing the window", () => {
  test("plugin:window|close ends the app with status 0", async () => {
    const home = freshHome();
    // The app runs under the driver, which keeps its exit status to itself.
    const statusFile = join(home.root, "status");
    const wrapper = join(home.root, "tevarion-wrapper");
    writeFileSync(wrapper, `#!/bin/sh\n'${appBinary()}' "$@"\necho $? > '${statusFile}'\n`);
    chmodSync(wrapper, 0o755);
    const real = process.env.TEVARION_BIN;
    process.env.TEVARION_BIN = wrapper;
    let app;
    try {
      app = await launchApp({ home });
    } finally {
      process.env.TEVARION_BIN = real;
    }
    try {
      await waitForBridge(app.driver);
      // The page goes away with the window: the call starts after the
      // driver's script has returned, and nothing waits for its answer.
      await app.driver.executeScript(() => {
        setTimeout(() => window.__TEVARION__.invoke("plugin:window|close", { label: "main" }), 100);
      });
      await waitFor(() => existsSync(statusFile) && readFileSync(statusFile, "utf8").trim() !== "", {
        timeout: 15_000,
        what: "the app to exit",
      });
      assert.equal(readFileSync(statusFile, "utf8").trim(), "0");
    } finally {
      await app.quit().catch(() => {});
    }
  });
});
