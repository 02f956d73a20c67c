import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeModelChat } from "../../fakes/model-chat.mjs";
import { generateSampleSuite, SAMPLE_FEATURE } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, freshHome, launchApp, pageOverflows, sql, useLocalOllama, waitFor, waitForText } from "./harness.mjs";

const FEATURE = SAMPLE_FEATURE;
const RUN_NAME = `${FEATURE} Run 1`;

const runs = async (app) => (await sql(app, "select", "SELECT data FROM execution_runs ORDER BY updated_at")).map((row) => JSON.parse(row.data));
const activity = async (app) =>
  (await sql(app, "select", "SELECT data FROM activity_log ORDER BY timestamp")).map((row) => JSON.parse(row.data));

// A closing menu stays in the page for its exit animation: the next menu's
// items must not be looked up among its items.
async function clickMenuItem(app, text) {
  await clickXpath(app.driver, `//*[@role='menuitem'][normalize-space(.)='${text}']`, `the menu item "${text}"`);
  await waitFor(async () => (await app.driver.findElements(By.css("[role='menu']"))).length === 0, { what: "the menu to close" });
}

function text(app, css) {
  return app.driver.executeScript((selector) => document.querySelector(selector)?.innerText ?? null, css);
}

describe("execution runs on the desktop", () => {
  const home = freshHome();
  let app;
  let ollama;
  let suiteId;
  before(async () => {
    ollama = await startFakeModelChat("ollama");
    app = await launchApp({ home });
    await waitForText(app.driver, "Launch Workspace");
    await clickButton(app, "Launch Workspace");
    await useLocalOllama(app.driver, ollama.origin);

    // A generated suite of ten cases.
    suiteId = await generateSampleSuite(app, ollama);
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
  });

  test("start a run from the suite's Execute button, see its progress, complete, reopen, duplicate, delete and restore it", async () => {
    await app.driver.get(`${APP_ORIGIN}/suites`);
    await clickXpath(app.driver, `//li[@data-suite-id='${suiteId}']`, "the suite");
    await clickXpath(app.driver, "//a[normalize-space(.)='Execute']", "Execute");

    // The start dialog opens with the suite chosen.
    await waitForText(app.driver, "Start New Test Run");
    const box = await app.driver.findElement(By.css("input[role=combobox]"));
    await waitFor(async () => (await box.getAttribute("value")) === FEATURE, { what: "the chosen suite in the search box" });
    const nameField = await app.driver.findElement(By.xpath("//label[normalize-space(.)='Execution Name']/following-sibling::input"));
    assert.equal(await nameField.getAttribute("placeholder"), RUN_NAME);
    const dialogBox = await app.driver.executeScript(() => {
      const dialog = document.querySelector("[role=dialog]").getBoundingClientRect();
      return { top: dialog.top, bottom: dialog.bottom, left: dialog.left, right: dialog.right, viewport: [innerWidth, innerHeight] };
    });
    assert.deepEqual(dialogBox.viewport, [800, 600]);
    assert.ok(dialogBox.top >= 0 && dialogBox.bottom <= 600 && dialogBox.left >= 0 && dialogBox.right <= 800, JSON.stringify(dialogBox));
    await app.driver.findElement(By.xpath("//label[normalize-space(.)='Build Number']/following-sibling::input")).sendKeys("1.4.2");
    await clickButton(app, "Start Run");

    await waitFor(async () => (await runs(app)).length === 1, { what: "the run in the database" });
    const [started] = await runs(app);
    assert.deepEqual(
      { suiteId: started.suiteId, name: started.name, status: started.status, environment: started.environment, build: started.buildVersion, tester: started.tester },
      { suiteId, name: RUN_NAME, status: "in_progress", environment: "QA", build: "1.4.2", tester: "Guest" },
    );
    await waitForText(app.driver, "Complete Run");

    // Three results recorded (as the run screen stores them), then the home.
    const suite = JSON.parse((await sql(app, "select", "SELECT data FROM test_suites WHERE id = $1", [suiteId]))[0].data);
    const now = new Date().toISOString();
    const entry = (id, result) => ({ testCaseId: id, result, actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: now });
    assert.equal(suite.testCases.length, 10);
    const [first, second, third] = suite.testCases.map((testCase) => testCase.id);
    const withResults = { ...started, results: { [first]: entry(first, "pass"), [second]: entry(second, "fail"), [third]: entry(third, "blocked") } };
    const saved = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__TEVARION_STORAGE__.provider.saveExecutionRun(arguments[0]).then(() => done(true), (error) => done(String(error)));`,
      withResults,
    );
    assert.equal(saved, true);
    await app.driver.get(`${APP_ORIGIN}/executor`);
    await waitForText(app.driver, "30% Complete");
    const card = await text(app, "[data-slot=active-run]");
    for (const line of [RUN_NAME, FEATURE, "3 of 10 Tests Completed", "1 Passed", "1 Failed", "8 Remaining", "Guest"]) {
      assert.ok(card.includes(line), `the active run card lacks "${line}": ${card}`);
    }
    const pills = await text(app, "ul[aria-label='Execution figures']");
    assert.deepEqual(pills.trim().split("\n"), ["1 Running", "1 Failed Today", "33% Pass Rate", "1 Runs This Week"]);
    // Each segment a tenth of the bar, in the theme's result colours.
    const segments = await app.driver.executeScript(() => {
      const bar = document.querySelector("[data-slot=active-run] [data-slot=segmented-progress-bar]");
      const themeColour = (name) => {
        const probe = document.createElement("span");
        probe.style.color = `var(--result-${name})`;
        document.body.append(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return colour;
      };
      return Array.from(bar.querySelectorAll("[data-segment]"), (segment) => [
        segment.dataset.segment,
        Math.abs(segment.getBoundingClientRect().width - bar.getBoundingClientRect().width / 10) <= 1,
        getComputedStyle(segment).backgroundColor === themeColour(segment.dataset.segment),
      ]);
    });
    assert.deepEqual(segments, [
      ["pass", true, true],
      ["fail", true, true],
      ["blocked", true, true],
    ]);
    assert.equal(await pageOverflows(app.driver), false, "the home scrolls sideways");

    // Complete, reopen, complete again.
    await clickButton(app, "Resume");
    await clickButton(app, "Complete Run");
    await waitForText(app.driver, "Execution run completed.");
    await waitForText(app.driver, "View Execution");
    await waitFor(async () => (await runs(app))[0].status === "completed", { what: "the completed run in the database" });
    await clickButton(app, "Reopen Run");
    await waitForText(app.driver, "Run reopened. You can edit results again.");
    await waitFor(async () => (await runs(app))[0].completedAt === null, { what: "the reopened run in the database" });
    await clickButton(app, "Complete Run");
    await waitFor(async () => (await runs(app))[0].status === "completed", { what: "the run completed again" });

    // Back home, the run is a recent run marked Failed.
    await clickButton(app, "Executions");
    await waitForText(app.driver, "Recent Runs");
    const recent = await text(app, "[data-slot=recent-run]");
    assert.ok(recent.includes("Failed") && recent.includes("3/10"), recent);
    assert.ok((await text(app, "[data-slot=executions-home]")).includes("No active runs"));

    await clickXpath(app.driver, `//button[@aria-label='More actions for ${RUN_NAME}']`, "the run's menu");
    await clickMenuItem(app, "Duplicate Run");
    await waitForText(app.driver, `Duplicated "${RUN_NAME}"`);
    await waitFor(async () => (await runs(app)).length === 2, { what: "the copy in the database" });
    const copy = (await runs(app)).find((run) => run.id !== started.id);
    assert.deepEqual(
      { name: copy.name, status: copy.status, results: copy.results, build: copy.buildVersion, completedAt: copy.completedAt },
      { name: `${RUN_NAME} (Copy)`, status: "in_progress", results: {}, build: "1.4.2", completedAt: null },
    );
    await waitFor(async () => (await text(app, "[data-slot=active-run]"))?.includes(`${RUN_NAME} (Copy)`), { what: "the copy as the active run" });

    await clickXpath(app.driver, `//button[@aria-label='More actions for ${RUN_NAME}']`, "the run's menu");
    await clickMenuItem(app, "Delete Run");
    await waitForText(app.driver, `"${RUN_NAME}" (${FEATURE}) will move to Deleted, where it's kept for 30 days before permanent removal.`);
    await clickXpath(app.driver, "//*[@role='alertdialog']//button[normalize-space(.)='Delete Run']", "Delete Run in the confirmation");
    await waitForText(app.driver, `Moved "${RUN_NAME}" to Deleted.`);
    await waitFor(async () => (await runs(app)).find((run) => run.id === started.id).deletedAt !== null, { what: "the deleted run in the database" });

    await clickXpath(app.driver, "//button[@aria-label='View execution history']", "the history button");
    await clickButton(app, "Deleted (1)");
    await waitForText(app.driver, "Deleted runs are kept for 30 days, then permanently removed.");
    await clickButton(app, "Restore");
    await waitForText(app.driver, "Nothing here.");
    await waitFor(async () => (await runs(app)).find((run) => run.id === started.id).deletedAt === null, { what: "the restored run in the database" });

    // The three lifecycle messages, with the suite, and nothing for the rest.
    const entries = (await activity(app)).filter((item) => item.message.includes("execution run"));
    assert.deepEqual(
      entries.map(({ message, suiteId: id }) => [message, id]),
      [
        [`Started execution run "${RUN_NAME}"`, suiteId],
        [`Completed execution run "${RUN_NAME}"`, suiteId],
        [`Reopened execution run "${RUN_NAME}"`, suiteId],
        [`Completed execution run "${RUN_NAME}"`, suiteId],
      ],
    );
    assert.deepEqual(
      (await activity(app)).map((item) => item.message),
      [`Generated "${FEATURE}"`, ...entries.map((item) => item.message)],
    );
  });
});
