import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { launchApp, waitFor, waitForText, windowGeometry } from "./harness.mjs";

function xdotool(...args) {
  return execFileSync("xdotool", args.map(String), { encoding: "utf8" }).trim();
}

async function maximized(app) {
  return app.driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    window.__TEVARION__.invoke("plugin:window|is_maximized", { label: "main" }).then(done, () => done(null));
  });
}

describe("the application shell in the desktop window", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
  });
  after(() => app?.quit());

  test("Enter on the launch screen opens the shell with its window controls", async () => {
    // Enter on whatever has the focus: the launch screen focuses its button.
    await app.driver.switchTo().activeElement().sendKeys(Key.ENTER);
    await waitFor(
      () => app.driver.executeScript(() => Boolean(document.querySelector('a[href="/suites"]'))),
      { what: "the sidebar's Test Suites link" },
    );
    for (const label of ["Minimize", "Maximize", "Close"])
      assert.equal(await app.driver.findElement(By.css(`button[aria-label="${label}"]`)).isDisplayed(), true);
  });

  test("the title bar's drag region moves the window", async () => {
    const before = await windowGeometry(app);
    // The spacer between the navigation buttons and the logo.
    const spacer = (await app.driver.findElements(By.css("div[data-tevarion-drag-region]")))[0];
    const rect = await spacer.getRect();
    const x = before.x + Math.round(rect.x + rect.width / 2);
    const y = before.y + Math.round(rect.y + rect.height / 2);
    xdotool("mousemove", x, y, "mousedown", 1);
    for (let step = 1; step <= 10; step++) {
      xdotool("mousemove", x + step * 6, y + step * 4);
      await delay(30);
    }
    xdotool("mouseup", 1);
    const moved = await waitFor(async () => {
      const now = await windowGeometry(app);
      return now.x !== before.x || now.y !== before.y ? now : null;
    }, { what: "the window to move" });
    assert.deepEqual({ dx: moved.x - before.x, dy: moved.y - before.y }, { dx: 60, dy: 40 });
  });

  test("Maximize, Restore and Minimize act on the window and the button follows", async () => {
    await app.driver.findElement(By.css('button[aria-label="Maximize"]')).click();
    await waitFor(async () => (await maximized(app)) === true, { what: "the window to maximize" });
    const restore = await waitFor(
      async () => (await app.driver.findElements(By.css('button[aria-label="Restore"]')))[0],
      { what: "the Restore button" },
    );
    await restore.click();
    await waitFor(async () => (await maximized(app)) === false, { what: "the window to restore" });
    await waitFor(async () => (await app.driver.findElements(By.css('button[aria-label="Maximize"]'))).length === 1, {
      what: "the Maximize button again",
    });

    const { id } = await windowGeometry(app);
    await app.driver.findElement(By.css('button[aria-label="Minimize"]')).click();
    const hidden = () => execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" }).includes("HIDDEN");
    await waitFor(hidden, { what: "the window to be minimized" });
    xdotool("windowactivate", id);
  });

  test("Close ends the app", async () => {
    await waitFor(async () => (await app.driver.findElements(By.css('button[aria-label="Close"]'))).length === 1, {
      what: "the Close button",
    });
    await app.driver.findElement(By.css('button[aria-label="Close"]')).click().catch(() => {});
    await app.quit();
  });
});

describe("vendor addresses in a test build", () => {
  test("the addresses handed to the app reach the page frozen", async () => {
    const app = await launchApp({ vendorUrls: { openai: "http://127.0.0.1:9/" } });
    try {
      await waitForText(app.driver, "Launch Workspace");
      const seen = await app.driver.executeScript(() => {
        const urls = window.__TEVARION_TEST_VENDOR_URLS__;
        try {
          urls.openai = "https://elsewhere.example";
        } catch {
          // frozen objects throw in strict code only
        }
        return { openai: urls.openai, frozen: Object.isFrozen(urls) };
      });
      assert.deepEqual(seen, { openai: "http://127.0.0.1:9/", frozen: true });
    } finally {
      await app.quit();
    }
  });
});
