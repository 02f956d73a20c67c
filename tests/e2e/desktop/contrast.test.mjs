// Text contrast in the real window, light and dark: every page (and the
// dialogs most used) at 800×600, each visible text against the background
// it is drawn on, held to WCAG AA (4.5:1, or 3:1 for large text). The pages
// are screenshot on the way (screenshotDir()/contrast), to be looked at.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { startFakeModelChat } from "../../fakes/model-chat.mjs";
import { APP_PAGES, generateSampleSuite, pageReady, SAMPLE_FEATURE } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, launchApp, screenshot, screenshotDir, sql, useLocalOllama, waitFor, waitForText } from "./harness.mjs";

const SHOTS = join(screenshotDir(), "contrast");
const FEATURE = SAMPLE_FEATURE;

// Every page; the executor's counts show once its run is in.
const PAGES = APP_PAGES.map((page) => (page[0] === "executor" ? [...page.slice(0, 3), "Passed"] : page));

// Runs in the page: every text node shown, its colour composited over the
// backgrounds under it (the first opaque one up the tree, and every
// translucent one on the way), and the ratio against the threshold.
function lowContrastTexts() {
  // Computed colours come in several notations (rgb, oklab from colour
  // mixes, color()); a pixel painted in each reads back as plain RGBA.
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const paint = canvas.getContext("2d", { willReadFrequently: true });
  const parsed = new Map();
  const parse = (css) => {
    if (!parsed.has(css)) {
      paint.clearRect(0, 0, 1, 1);
      paint.fillStyle = "rgb(0 0 0 / 0)";
      paint.fillStyle = css;
      paint.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
      parsed.set(css, { r, g, b, a: a / 255 });
    }
    return parsed.get(css);
  };
  const over = (top, bottom) => ({
    r: top.r * top.a + bottom.r * (1 - top.a),
    g: top.g * top.a + bottom.g * (1 - top.a),
    b: top.b * top.a + bottom.b * (1 - top.a),
    a: 1,
  });
  const luminance = ({ r, g, b }) => {
    const channel = (v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const hex = ({ r, g, b }) => "#" + [r, g, b].map((v) => Math.round(v).toString(16).padStart(2, "0")).join("");

  // The colour behind an element and how much of it its own opacity (and
  // its ancestors') lets through; null where an image or gradient lies under it.
  function backdrop(element) {
    const layers = [];
    let opacity = 1;
    for (let node = element; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      opacity *= Number(style.opacity);
      if (style.backgroundImage !== "none") return null;
      const colour = parse(style.backgroundColor);
      if (colour.a > 0) {
        layers.push(colour);
        if (colour.a >= 1) break;
      }
    }
    let base = { r: 255, g: 255, b: 255, a: 1 };
    for (const layer of layers.reverse()) base = over(layer, base);
    return { background: base, opacity };
  }

  // A modal dialog hides the page under its backdrop: only the dialog is read.
  const dialogs = [...document.querySelectorAll("[role=dialog], [role=alertdialog]")].filter((dialog) => dialog.checkVisibility());
  const offenders = [];
  const seen = new Set();
  for (const root of dialogs.length > 0 ? dialogs : [document.body]) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.nodeValue.trim();
      const element = node.parentElement;
      if (!text || !element || seen.has(element)) continue;
      seen.add(element);
      if (element.closest("select, option, script, style, noscript, [data-sonner-toaster]")) continue;
      // Disabled controls are exempt from the contrast rule.
      if (element.closest(":disabled, [aria-disabled=true], [data-disabled]")) continue;
      if (!element.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const box = range.getBoundingClientRect();
      // Text for screen readers only is clipped to a pixel.
      if (box.width <= 1 || box.height <= 1) continue;
      const style = getComputedStyle(element);
      if (style.color === "transparent" || style.webkitTextFillColor === "transparent") continue;
      const under = backdrop(element);
      if (!under) continue;
      const own = parse(style.color);
      const background = under.background;
      const colour = over({ ...own, a: own.a * under.opacity }, background);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const needed = large ? 3 : 4.5;
      const measured = ratio(colour, background);
      if (measured < needed - 0.005) {
        offenders.push(`"${text.slice(0, 40)}" ${measured.toFixed(2)}:1 (${hex(colour)} on ${hex(background)}, needs ${needed})`);
      }
    }
  }
  return offenders;
}


// Waits out transitions and entry animations, which blend colours on the way.
function settled(app) {
  return waitFor(() => app.driver.executeScript(() => document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity)), {
    what: "animations to end",
  });
}

async function assertReadable(app, where) {
  await settled(app);
  const offenders = await app.driver.executeScript(lowContrastTexts);
  assert.deepEqual(offenders, [], `texts under AA on ${where}:\n${offenders.join("\n")}`);
}

describe("text contrast in both themes", () => {
  let app;
  let ollama;
  let suiteId;
  let launchOffenders;

  before(async () => {
    ollama = await startFakeModelChat("ollama");
    ollama.server.reply("GET", "/api/tags", { json: { models: [{ name: "llama3.1", model: "llama3.1" }] } });
    app = await launchApp();
    await waitForText(app.driver, "Launch Workspace");
    await screenshot(app, join(SHOTS, "launch.png"));
    await settled(app);
    launchOffenders = await app.driver.executeScript(lowContrastTexts);
    await clickButton(app, "Launch Workspace");
    await useLocalOllama(app.driver, ollama.origin);

    // A generated suite of ten cases and a run with every kind of result.
    suiteId = await generateSampleSuite(app, ollama);
    const suite = JSON.parse((await sql(app, "select", "SELECT data FROM test_suites WHERE id = $1", [suiteId]))[0].data);
    const now = new Date().toISOString();
    const results = Object.fromEntries(
      suite.testCases.slice(0, 8).map((testCase, index) => [
        testCase.id,
        {
          testCaseId: testCase.id,
          result: ["pass", "pass", "pass", "pass", "pass", "fail", "blocked", "na"][index],
          actualResult: "",
          defectRef: "",
          notes: "",
          stepResults: [],
          evidenceIds: [],
          executedAt: now,
        },
      ]),
    );
    const run = {
      id: crypto.randomUUID(),
      suiteId,
      name: `${FEATURE} Run 1`,
      status: "in_progress",
      environment: "QA",
      buildVersion: "1.0",
      browserDevice: "Chrome",
      tester: "Guest",
      notes: "",
      startedAt: now,
      completedAt: null,
      archivedAt: null,
      deletedAt: null,
      results,
    };
    const saved = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__TEVARION_STORAGE__.provider.saveExecutionRun(arguments[0]).then(() => done(true), (error) => done(String(error)));`,
      run,
    );
    assert.equal(saved, true);
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
  });

  test("the launch screen", () => {
    assert.deepEqual(launchOffenders, [], `texts under AA on the launch screen:\n${launchOffenders?.join("\n")}`);
  });

  for (const theme of ["light", "dark"]) {
    describe(`${theme} theme`, () => {
      before(async () => {
        await app.driver.executeScript((theme) => localStorage.setItem("theme", theme), theme);
      });

      for (const [name, path, heading, text] of PAGES) {
        test(`${path} (${name})`, async () => {
          assert.ok(suiteId, "the suite was generated");
          await app.driver.get(`${APP_ORIGIN}${path}${path === "/results?id=" ? suiteId : ""}`);
          await pageReady(app, heading, text);
          assert.equal(await app.driver.executeScript(() => document.documentElement.classList.contains("dark")), theme === "dark");
          await screenshot(app, join(SHOTS, `${theme}-${name}.png`));
          await assertReadable(app, `${path} (${theme})`);
        });
      }

      test("the test plan's case table and its Edit Test Case dialog", async () => {
        await app.driver.get(`${APP_ORIGIN}/results?id=${suiteId}`);
        await pageReady(app, FEATURE, "Export Test Plan");
        await clickXpath(app.driver, "//*[@role='tab'][starts-with(normalize-space(.), 'Test Cases')]", "the Test Cases tab");
        await waitForText(app.driver, "Detailed Test Cases");
        await screenshot(app, join(SHOTS, `${theme}-results-cases.png`));
        await assertReadable(app, `the test plan's cases (${theme})`);
        await clickXpath(app.driver, "(//button[@aria-label='Row actions'])[1]", "a case's actions");
        await clickXpath(app.driver, "//*[@role='menuitem'][normalize-space(.)='Edit']", "the menu item Edit");
        await waitForText(app.driver, "Edit Test Case");
        await screenshot(app, join(SHOTS, `${theme}-edit-test-case.png`));
        await assertReadable(app, `the Edit Test Case dialog (${theme})`);
      });

      test("the Start New Test Run dialog", async () => {
        await app.driver.get(`${APP_ORIGIN}/executor`);
        await pageReady(app, "Executions", "Passed");
        await clickButton(app, "Start New Run");
        await waitForText(app.driver, "Start New Test Run");
        await screenshot(app, join(SHOTS, `${theme}-start-run.png`));
        await assertReadable(app, `the Start New Test Run dialog (${theme})`);
      });
    });
  }
});
