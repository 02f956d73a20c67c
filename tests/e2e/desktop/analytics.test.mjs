import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { executionRun, resultEntry } from "./fixtures.mjs";
import { APP_ORIGIN, freshHome, launchApp, pageOverflows, screenshot, screenshotDir, waitFor, waitForText } from "./harness.mjs";

const SEVERITIES = ["Critical", "Major", "Minor", "Trivial"];
const PRIORITIES = ["High", "Medium", "Low"];
const testCase = (id, index) => ({
  id,
  title: `Checkout case ${index + 1}`,
  objective: "",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category: "Functional",
  priority: PRIORITIES[index % 3],
  severity: SEVERITIES[index % 4],
  preconditions: "",
  testData: "",
  steps: ["Pay."],
  expectedResults: "Paid.",
  automationCandidate: false,
  notes: "",
});
const suite = (id, featureName, module, count) => ({
  id,
  featureName,
  module,
  provider: "ollama",
  createdAt: new Date().toISOString(),
  input: { featureName, module, userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
  testCases: Array.from({ length: count }, (_, index) => testCase(`TC-${String(index + 1).padStart(3, "0")}`, index)),
});

const DAY = 86_400_000;
// Completed runs of one suite, a week apart, the last a minute ago: TC-001
// flips on every run, TC-002 fails once, the rest pass; each fail has a filed bug.
function runs(suiteId, ids) {
  const patterns = [
    ["pass", "pass"],
    ["fail", "fail"],
    ["pass", "pass"],
    ["fail", "pass"],
  ];
  return patterns.map(([first, second], index) => {
    const at = new Date(Date.now() - (patterns.length - 1 - index) * 7 * DAY - 60_000).toISOString();
    const results = Object.fromEntries(
      ids.map((id, position) => {
        const result = position === 0 ? first : position === 1 ? second : "pass";
        const defectRef = result === "fail" ? `PROJ-${index}${position} (https://tracker.example/PROJ-${index}${position})` : "";
        return [id, resultEntry(id, result, { defectRef, executedAt: at })];
      }),
    );
    return executionRun({ id: `run-${index + 1}`, suiteId, name: `Checkout Run ${index + 1}`, status: "completed", startedAt: at, completedAt: at, results });
  });
}

async function store(app, suites, executionRuns) {
  const stored = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const provider = window.__TEVARION_STORAGE__.provider;
     (async () => {
       for (const suite of arguments[0]) await provider.saveTestSuite(suite);
       for (const run of arguments[1]) await provider.saveExecutionRun(run);
     })().then(() => done(true), (error) => done(String(error)));`,
    suites,
    executionRuns,
  );
  assert.equal(stored, true);
}

async function clickLabelled(app, label) {
  await waitFor(
    async () => {
      const [button] = await app.driver.findElements(By.css(`button[aria-label='${label}']`));
      if (!button) return false;
      await button.click();
      return true;
    },
    { what: `the button "${label}"` },
  );
}

// How much of the chart's drawing is there: the shapes drawn, each with an area.
const drawn = (app, css) =>
  app.driver.executeScript((selector) => {
    return [...document.querySelectorAll(selector)].filter((shape) => {
      const box = shape.getBoundingClientRect();
      return box.width > 0 && box.height > 0;
    }).length;
  }, css);
// A chart draws once its box has been measured, which may be a frame or more
// after its texts are in.
const drawnCount = (app, css, count) => waitFor(async () => (await drawn(app, css)) === count, { what: `${count} drawn of ${css}` });

describe("execution analyses on the desktop", () => {
  let app;
  before(async () => {
    app = await launchApp({ home: freshHome() });
    await waitForText(app.driver, "Launch Workspace");
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Launch Workspace']")).click();
    await app.driver.get(`${APP_ORIGIN}/executor`);
    await waitForText(app.driver, "Executions");
    const checkout = suite("s-checkout", "Checkout", "Payments", 6);
    await store(app, [suite("s-login", "Login", "Account", 3), checkout], runs(checkout.id, checkout.testCases.map((c) => c.id)));
  });
  after(async () => {
    await app?.quit();
  });

  test("Trends charts the pass rate per run and marks the flaky case", async () => {
    await app.driver.get(`${APP_ORIGIN}/executor?view=trends&suite=s-checkout`);
    await waitForText(app.driver, "Pass Rate Over Time");
    await waitForText(app.driver, "4 completed runs");
    await drawnCount(app, "[data-slot=pass-rate-chart] .recharts-line-curve", 1);
    await drawnCount(app, "[data-slot=pass-rate-chart] .recharts-line-dots circle", 4);
    const row = await app.driver.executeScript(() =>
      [...document.querySelectorAll("section[aria-label='Flaky Tests'] tbody tr")][0]?.innerText.split("\t").map((cell) => cell.trim()),
    );
    assert.deepEqual(row, ["Checkout case 1", "Fail", "2", "2", "3", "Flaky"]);
    assert.equal(await pageOverflows(app.driver), false);
    await screenshot(app, join(screenshotDir(), "analytics-trends.png"));
  });

  test("Defects gathers the filed references with weekly bars and ticket links", async () => {
    await app.driver.get(`${APP_ORIGIN}/executor`);
    await clickLabelled(app, "View defect trends across suites");
    await waitForText(app.driver, "Defects Filed, Last 8 Weeks");
    const tiles = await app.driver.executeScript(() => document.querySelector("ul[aria-label='Defect figures']").innerText.split("\n").filter(Boolean));
    assert.deepEqual(tiles, ["Total Defects", "3", "Filed This Week", "1", "Suites Affected", "1"]);
    // This week's and the one two weeks back.
    await drawnCount(app, "[data-slot=weekly-defects-chart] .recharts-bar-rectangle path", 2);
    const links = await app.driver.executeScript(() =>
      [...document.querySelectorAll("section[aria-label='Recent Defects'] a")].map((link) => [link.innerText.trim(), link.getAttribute("href")]),
    );
    assert.deepEqual(links[0], ["PROJ-30", "https://tracker.example/PROJ-30"]);
    assert.equal(await pageOverflows(app.driver), false);
    await screenshot(app, join(screenshotDir(), "analytics-defects.png"));
  });

  test("Risk draws the heat map and ranks the flaky critical case first", async () => {
    await app.driver.get(`${APP_ORIGIN}/executor`);
    await clickLabelled(app, "View test cases ranked by risk");
    await waitForText(app.driver, "Highest Risk Test Cases");
    const modules = await app.driver.executeScript(() => [...document.querySelectorAll("[role=rowheader]")].map((cell) => cell.textContent));
    assert.deepEqual(modules, ["Account", "Payments"]);
    assert.ok((await drawn(app, "[data-slot=heat-fill]")) >= 4);
    // All four severity columns fit the default window without scrolling.
    const [needed, shown] = await app.driver.executeScript(() => {
      const scroller = document.querySelector("[aria-label='Risk by module and severity']").parentElement;
      return [scroller.scrollWidth, scroller.clientWidth];
    });
    assert.ok(needed <= shown, `the heat map needs ${needed} px of ${shown}`);
    const first = await app.driver.executeScript(() =>
      document.querySelector("section[aria-label='Highest Risk Test Cases'] tbody tr").innerText.split("\t").map((cell) => cell.trim()),
    );
    assert.deepEqual(first, ["Checkout case 1", "Checkout", "Critical", "High", "50%", "4"]);
    assert.equal(await pageOverflows(app.driver), false);
    await screenshot(app, join(screenshotDir(), "analytics-risk.png"));
  });
});
