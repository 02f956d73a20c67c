// Every built page in the default 800×600 window: a screenshot of each (kept
// in screenshotDir()/layout, to be looked at), and the checks a script can
// make: nothing wider than the window, the top bar's connection indicator
// shown whole, and no toast lying on a page's primary buttons. Add each new
// page to APP_PAGES in fixtures.mjs.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeModelChat } from "../../fakes/model-chat.mjs";
import { APP_PAGES, pageReady, sampleAnalysis } from "./fixtures.mjs";
import {
  APP_ORIGIN,
  clickButton,
  launchApp,
  pageScreenshot,
  pressKeys,
  screenshot,
  screenshotDir,
  useLocalOllama,
  waitFor,
  waitForText,
  windowGeometry,
} from "./harness.mjs";

const SHOTS = join(screenshotDir(), "layout");

// What the page measures of itself: overflow, the indicator's text against
// its box, and the primary (filled) buttons in view.
function measure(driver) {
  return driver.executeScript(function () {
    const box = (element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { left, top, right, bottom };
    };
    const label = document.querySelector("[data-slot=connection-indicator] [data-slot=connection-label]");
    let indicator = null;
    if (label) {
      const range = document.createRange();
      range.selectNodeContents(label);
      indicator = {
        text: label.textContent,
        textRight: range.getBoundingClientRect().right,
        labelRight: label.getBoundingClientRect().right,
        trigger: box(label.closest("[data-slot=connection-indicator]")),
      };
    }
    const primaries = [...document.querySelectorAll("button.bg-primary, a.bg-primary")]
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => ({ text: element.textContent.trim(), ...box(element) }))
      .filter((rect) => rect.bottom > 0 && rect.top < innerHeight);
    return {
      innerWidth,
      innerHeight,
      toastOffsetBottom: parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--toast-offset-bottom")),
      scrollWidth: document.documentElement.scrollWidth,
      scrollHeight: document.documentElement.scrollHeight,
      // The shell's pages scroll in a box of their own.
      boxOverflow: (() => {
        const box = document.querySelector("main");
        return box ? box.scrollWidth - box.clientWidth : 0;
      })(),
      indicator,
      primaries,
    };
  });
}

function assertIndicatorWhole(indicator, expected) {
  assert.ok(indicator, "the top bar has its connection indicator");
  assert.equal(indicator.text, expected);
  assert.ok(indicator.textRight <= indicator.labelRight + 0.5, `"${indicator.text}" runs past its box`);
  assert.ok(indicator.labelRight <= indicator.trigger.right, `"${indicator.text}" runs past the button`);
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not return within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// A button is under a toast when its centre, where a click lands, is.
const centreInside = (button, zone) => {
  const x = (button.left + button.right) / 2;
  const y = (button.top + button.bottom) / 2;
  return x >= zone.left && x <= zone.right && y >= zone.top && y <= zone.bottom;
};

describe("every page in the default 800×600 window", () => {
  let app;
  let ollama;
  let suiteId;
  // The size and right margin of a real toast; with the page's own offset
  // from the bottom, where toasts stand on that page.
  let toastBox;

  before(async () => {
    ollama = await startFakeModelChat("ollama");
    ollama.server.reply("GET", "/api/tags", { json: { models: [{ name: "llama3.1", model: "llama3.1" }] } });
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
  });

  test("the launch screen fits the window whole", async () => {
    const { width, height } = await windowGeometry(app);
    assert.deepEqual({ width, height }, { width: 800, height: 600 });
    await waitForText(app.driver, "v1.5.0");
    await screenshot(app, join(SHOTS, "launch.png"));
    const page = await measure(app.driver);
    assert.deepEqual(
      { width: page.innerWidth, height: page.innerHeight, scrollWidth: page.scrollWidth, scrollHeight: page.scrollHeight },
      { width: 800, height: 600, scrollWidth: 800, scrollHeight: 600 },
    );
  });

  test("the indicator shows its whole text before any provider is set up", async () => {
    await clickButton(app, "Launch Workspace");
    await pageReady(app, "Welcome back");
    let last;
    await waitFor(async () => (last = (await measure(app.driver)).indicator?.text) === "Anthropic · Not configured", {
      what: "the indicator to settle",
    }).catch((error) => {
      throw new Error(`${error.message}; it shows ${JSON.stringify(last)}`);
    });
    await screenshot(app, join(SHOTS, "dashboard-not-configured.png"));
    assertIndicatorWhole((await measure(app.driver)).indicator, "Anthropic · Not configured");
  });

  test("the driver's own screenshot of a page at rest returns what the window shows", async () => {
    // Just after its figures show, the dashboard's snapshot can still differ
    // from the window by an edge pixel or so for a moment; it must settle.
    const driverPng = join(SHOTS, "dashboard-driver.png");
    const windowPng = join(SHOTS, "dashboard-window.png");
    let differing;
    await waitFor(
      async () => {
        const shot = await withTimeout(pageScreenshot(app.driver), 15_000, "the driver's screenshot");
        writeFileSync(driverPng, Buffer.from(shot, "base64"));
        await screenshot(app, windowPng);
        // ImageMagick prints the number of pixels that differ by more than a few
        // levels (the two paths smooth edges a little differently).
        differing = spawnSync("compare", ["-fuzz", "2%", "-metric", "AE", driverPng, windowPng, "null:"], { encoding: "utf8" }).stderr.trim();
        return differing === "0";
      },
      { timeout: 10_000, interval: 500, what: "the two screenshots to agree" },
    ).catch((error) => {
      throw new Error(`${error.message}; ${differing} pixels differ`);
    });
  });

  test("a toast leaves the Generate button free to click", async () => {
    // The shell's first storage call created the schema; point the local
    // model at the fake for the rest.
    await useLocalOllama(app.driver, ollama.origin);

    await app.driver.get(`${APP_ORIGIN}/generate`);
    await pageReady(app, "Generate Test Cases");
    await clickButton(app, "View Sample Requirement");
    await clickButton(app, "Use This Example");
    await waitForText(app.driver, "Example loaded. Edit it or generate as-is.");
    await screenshot(app, join(SHOTS, "generate-with-toast.png"));

    const seen = await app.driver.executeScript(function () {
      const toast = document.querySelector("[data-sonner-toast][data-front=true]");
      const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Generate Test Cases"));
      const rect = button.getBoundingClientRect();
      const hit = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
      const { left, top, right, bottom } = toast.getBoundingClientRect();
      return { width: right - left, height: bottom - top, rightGap: innerWidth - right, hitsButton: button.contains(hit) };
    });
    toastBox = seen;

    // A real click while the toast shows: WebDriver refuses a covered element.
    ollama.answer(sampleAnalysis());
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='AIGenerate Test Cases']")).click();
    const path = await waitFor(
      async () => {
        const now = await app.driver.executeScript("return location.pathname + location.search");
        return now.startsWith("/results?id=") && now;
      },
      { timeout: 30_000, what: "the test plan page of the new suite" },
    );
    suiteId = new URLSearchParams(path.split("?")[1]).get("id");
    // Asserted last, so that the pages below still get their suite.
    assert.equal(seen.hitsButton, true, "the Generate button is the element under its own centre");
  });

  for (const [name, path, heading, text] of APP_PAGES) {
    test(`${path} (${name})`, async () => {
      assert.ok(toastBox && suiteId, "runs after the Generate test");
      await app.driver.get(`${APP_ORIGIN}${path}${path === "/results?id=" ? suiteId : ""}`);
      await pageReady(app, heading, text);
      await waitFor(async () => (await measure(app.driver)).indicator?.text === "Ollama · Connected", {
        timeout: 15_000,
        what: "the indicator to connect",
      });
      await screenshot(app, join(SHOTS, `${name}.png`));

      const page = await measure(app.driver);
      assert.ok(page.scrollWidth <= page.innerWidth, `the page is ${page.scrollWidth} px wide in a ${page.innerWidth} px window`);
      assert.ok(page.boxOverflow <= 0, `the page is ${page.boxOverflow} px wider than its box`);
      assertIndicatorWhole(page.indicator, "Ollama · Connected");
      // Up to three toasts: the two behind the front one peek out above it.
      const bottom = page.innerHeight - page.toastOffsetBottom;
      const right = page.innerWidth - toastBox.rightGap;
      const zone = { left: right - toastBox.width, right, top: bottom - toastBox.height - 2 * 12, bottom };
      const covered = page.primaries.filter((button) => centreInside(button, zone)).map((button) => button.text);
      assert.deepEqual(covered, [], "primary buttons where toasts stand");
    });
  }

  test("a page scrolls in its own box, by the keys too, while the top bar and sidebar stay put; the next page starts at its top", async () => {
    await app.driver.get(`${APP_ORIGIN}/settings?tab=general`);
    await pageReady(app, "Settings", "Local session, no account");
    const place = () =>
      app.driver.executeScript(() => ({
        box: document.querySelector("main").scrollTop,
        window: document.scrollingElement.scrollTop,
        bar: document.querySelector("header").getBoundingClientRect().top,
        sidebar: document.querySelector("[data-slot=sidebar]").getBoundingClientRect().top,
        nothingFocused: document.activeElement === document.body,
      }));
    const still = { window: 0, bar: 0, sidebar: 56, nothingFocused: true };
    assert.deepEqual(await place(), { box: 0, ...still });
    // With nothing focused the engine itself would scroll only the window.
    pressKeys("Next");
    await waitFor(async () => (await place()).box > 0, { what: "Page Down to scroll the page" });
    const { box, ...rest } = await place();
    assert.ok(box > 0, "the page scrolled");
    assert.deepEqual(rest, still);
    await screenshot(app, join(SHOTS, "settings-scrolled.png"));

    // Scrolled so little that the page's top still shows, which the router
    // leaves as it is.
    await app.driver.executeScript(() => {
      document.querySelector("main").scrollTop = 40;
      document.querySelector("nav[aria-label=Workspace] a[href='/generate']").click();
    });
    await pageReady(app, "Generate Test Cases");
    assert.equal((await place()).box, 0, "the next page starts where the last one was scrolled to");
  });
});
