import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";

import { APP_ORIGIN, dragFromSource, launchApp, startDragSource, waitFor, waitForText, windowGeometry } from "./harness.mjs";

// A drop zone over the left half of the page that records what it receives.
function addDropZone(driver) {
  return driver.executeScript(() => {
    const zone = document.createElement("div");
    zone.style.cssText = "position:fixed;left:0;top:0;width:400px;height:600px;z-index:2147483647";
    window.__drops = [];
    zone.addEventListener("dragover", (event) => event.preventDefault());
    zone.addEventListener("drop", async (event) => {
      event.preventDefault();
      const files = Array.from(event.dataTransfer.files);
      const sha256 = async (file) =>
        Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", await file.arrayBuffer())), (byte) => byte.toString(16).padStart(2, "0")).join("");
      window.__drops.push(
        await Promise.all(files.map(async (f) => ({ name: f.name, type: f.type, size: f.size, sha256: await sha256(f) }))),
      );
    });
    document.body.appendChild(zone);
  });
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

function xdotool(...args) {
  execFileSync("xdotool", args);
}

describe("input from outside the page", () => {
  let app;
  let source;
  let window;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
    window = await windowGeometry(app);
  });
  after(async () => {
    source?.kill();
    await app?.quit();
  });

  test("a file dragged from another program reaches a drop zone as a File; elsewhere nothing happens", async () => {
    const file = join(app.home.root, "notes.txt");
    writeFileSync(file, "dropped from outside");
    source = await startDragSource([file]);
    await addDropZone(app.driver);

    await dragFromSource(window.x + 200, window.y + 300);
    const drops = await waitFor(
      () => app.driver.executeScript(() => (window.__drops.length ? window.__drops : null)),
      { what: "the drop to reach the zone" },
    );
    assert.deepEqual(drops, [[{ name: "notes.txt", type: "text/plain", size: 20, sha256: sha256("dropped from outside") }]]);

    // Outside the zone the drop must neither navigate to the file nor reach the zone.
    await dragFromSource(window.x + 600, window.y + 300);
    await delay(800);
    const after = await app.driver.executeScript(() => ({ href: location.href, drops: window.__drops.length }));
    assert.deepEqual(after, { href: `${APP_ORIGIN}/index.html`, drops: 1 });
  });

  // The page takes a dropped file a slice at a time; the slices make it whole again.
  test("a dropped file of several slices arrives whole, byte for byte", async () => {
    const bytes = randomBytes(8 * 1024 * 1024 + 12_345);
    const file = join(app.home.root, "recording.bin");
    writeFileSync(file, bytes);
    source.kill();
    source = await startDragSource([file]);
    await app.driver.executeScript(() => (window.__drops = []));
    await dragFromSource(window.x + 200, window.y + 300);
    const drops = await waitFor(
      () => app.driver.executeScript(() => (window.__drops.length ? window.__drops : null)),
      { what: "the big drop to reach the zone" },
    );
    assert.deepEqual(drops, [[{ name: "recording.bin", type: "application/octet-stream", size: bytes.length, sha256: sha256(bytes) }]]);
  });

  test("zoom shortcuts leave the page at its size", async () => {
    await app.driver.executeScript(() => document.body.focus());
    xdotool("mousemove", String(window.x + 400), String(window.y + 300));
    xdotool("key", "--clearmodifiers", "ctrl+plus", "ctrl+equal", "ctrl+minus");
    xdotool("keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl");
    await delay(300);
    const size = await app.driver.executeScript(() => ({ width: innerWidth, ratio: devicePixelRatio }));
    assert.deepEqual(size, { width: 800, ratio: 1 });
  });

  test("messages that do not come from the app's own script are refused", async () => {
    const replies = await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const post = (message) =>
        window.webkit.messageHandlers.tevarion.postMessage(message).then(
          () => "resolved",
          (error) => error.message,
        );
      Promise.all([post(42), post("no newlines"), post('forged\n"no_such_command"\n{}')]).then(done);
    });
    assert.deepEqual(replies, [
      "Malformed command message",
      "Malformed command message",
      "Command no_such_command not allowed by ACL",
    ]);
  });
});
