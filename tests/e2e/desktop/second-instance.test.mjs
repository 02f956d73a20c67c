import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { freshHome, launchApp, runDirect, waitFor, waitForText, windowGeometry } from "./harness.mjs";

function isHidden(id) {
  return execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" }).includes("_NET_WM_STATE_HIDDEN");
}

// Every top-level window titled like ours, visible or not, of any process.
function windowsTitledTevarion() {
  const found = spawnSync("xdotool", ["search", "--all", "--name", "^Tevarion$"], { encoding: "utf8" });
  return found.stdout.split("\n").filter(Boolean);
}

async function minimize(id) {
  execFileSync("xdotool", ["windowminimize", id]);
  await waitFor(() => isHidden(id), { what: "the window to be minimized" });
}

// A second launch with the same home, as a user starting the program again.
function launchAgain(app, args = []) {
  const result = runDirect({ home: app.home, args, timeout: 20_000 });
  assert.deepEqual(result, { status: 0, signal: null, stdout: "", stderr: "" });
}

describe("starting the program while it runs", () => {
  let app;
  let window;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Tevarion");
    window = await windowGeometry(app);
  });
  after(() => app?.quit());

  test("ends at once with status 0 and no output, opens no second window and leaves a front window as it was", async () => {
    const windowsBefore = windowsTitledTevarion();
    launchAgain(app);
    assert.deepEqual(windowsTitledTevarion(), windowsBefore);
    const now = await windowGeometry(app);
    assert.deepEqual(
      { x: now.x, y: now.y, width: now.width, height: now.height },
      { x: window.x, y: window.y, width: window.width, height: window.height },
    );
    assert.equal(isHidden(now.id), false);
  });

  test("brings the minimized window back", async () => {
    await minimize(window.id);
    launchAgain(app);
    await waitFor(() => !isHidden(window.id), { what: "the window to leave the minimized state" });
    const shown = await windowGeometry(app);
    assert.equal(shown.id, window.id);
  });

  test("does nothing with the second launch's arguments", async () => {
    await app.driver.executeScript(() => {
      window.__beforeSecondLaunch = true;
    });
    const before = await app.driver.executeScript(() => ({ href: location.href, title: document.title }));
    launchAgain(app, ["tevarion://localhost/kanban", "--automation", "/etc/hostname", "--url=https://example.com/"]);
    // Give a wrongly handled hand-over time to navigate or reload.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const after = await app.driver.executeScript(() => ({
      href: location.href,
      title: document.title,
      marker: window.__beforeSecondLaunch === true,
    }));
    assert.deepEqual(after, { ...before, marker: true });
  });

  test("each of several launches in a row ends with status 0 and brings the window back", async () => {
    const windowsBefore = windowsTitledTevarion();
    for (let round = 0; round < 3; round++) {
      await minimize(window.id);
      launchAgain(app, [`--round=${round}`]);
      await waitFor(() => !isHidden(window.id), { what: `the window back after launch ${round + 1}` });
    }
    assert.equal(windowsTitledTevarion().length, windowsBefore.length);
  });
});

describe("the single-instance lock", () => {
  test("is free again after the running instance was killed, so the next start opens its window", async () => {
    const home = freshHome();
    const killed = await launchApp({ home });
    await windowGeometry(killed);
    process.kill(killed.pid, "SIGKILL");
    await killed.quit().catch(() => {});

    const next = await launchApp({ home });
    try {
      await waitForText(next.driver, "Tevarion");
      await windowGeometry(next);
      // And it answers second launches on the socket it put in place of the stale one.
      launchAgain(next);
    } finally {
      await next.quit();
    }
  });

  test("in a folder that cannot be used stops the start with status 101 and one line saying why", () => {
    const home = freshHome();
    const notAFolder = join(home.root, "runtime-file");
    writeFileSync(notAFolder, "");
    const result = runDirect({ home, env: { XDG_RUNTIME_DIR: notAFolder } });
    assert.equal(result.status, 101);
    const lines = result.stderr.split("\n").filter((line) => line !== "");
    assert.equal(lines.length, 1, `stderr was:\n${result.stderr}`);
    const expected =
      "running the application failed: plugin single-instance failed to initialize: " +
      `Couldn't use the folder ${notAFolder} for the single-instance lock: it is not a folder at `;
    assert.ok(lines[0].startsWith(expected), lines[0]);
  });
});
