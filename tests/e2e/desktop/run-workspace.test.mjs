import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { loginCase, loginSuite } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, freshHome, launchApp, pageOverflows, pageScreenshot, screenshotDir, sql, storeSuite, waitFor, waitForText } from "./harness.mjs";

const SUITE_ID = "suite-run-screen";
const CASES = ["TC-001", "TC-002", "TC-003"];

const SUITE = loginSuite(SUITE_ID, [
  loginCase(CASES[0], "Valid password signs in"),
  loginCase(CASES[1], "Wrong password is refused"),
  loginCase(CASES[2], "Locked account"),
]);

async function storedRun(app) {
  const rows = await sql(app, "select", "SELECT data FROM execution_runs");
  assert.equal(rows.length, 1);
  return JSON.parse(rows[0].data);
}

const click = (app, xpath, what) => clickXpath(app.driver, xpath, what);
const clickTab = (app, text) => click(app, `//*[@role='tab'][starts-with(normalize-space(.), '${text}')]`, `the tab "${text}"`);
const clickCase = (app, id) => click(app, `//button[@data-case-id='${id}']`, `the case ${id}`);
const selectedCase = (app) => app.driver.executeScript(() => document.querySelector("[data-case-id][aria-current=true]")?.dataset.caseId);
const noDialog = (app) => waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]"))).length === 0, { what: "the dialog to go" });

// Keys go to the window, as a tester presses them with nothing focused.
async function pressKeys(app, ...keys) {
  await app.driver.executeScript(() => document.activeElement?.blur());
  for (const key of keys) await app.driver.actions().sendKeys(key).perform();
}

describe("the run screen on the desktop", () => {
  const home = freshHome();
  const fixtures = join(home.root, "fixtures");
  let app;
  before(async () => {
    mkdirSync(fixtures, { recursive: true });
    execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=0xcc3344:s=64x48", "-frames:v", "1", join(fixtures, "error.png")]);
    app = await launchApp({ home });
    await waitForText(app.driver, "Launch Workspace");
    await clickButton(app, "Launch Workspace");
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_STORAGE__)), { what: "the storage hook" });
    await storeSuite(app, SUITE);
  });
  after(() => app?.quit());

  test("results by key, a note kept across leaving the page, evidence attached, complete and reopen", async () => {
    await app.driver.get(`${APP_ORIGIN}/executor?suite=${SUITE_ID}`);
    await waitForText(app.driver, "Start New Test Run");
    await clickButton(app, "Start Run");
    await waitForText(app.driver, "Complete Run");
    await noDialog(app);
    assert.equal(await selectedCase(app), CASES[0]);

    // P passes the first case, Enter moves on, F fails the second.
    await pressKeys(app, "p", Key.ENTER, "f");
    await waitFor(async () => (await storedRun(app)).results[CASES[1]]?.result === "fail", { what: "the fail in the database" });
    const afterKeys = await storedRun(app);
    assert.equal(afterKeys.results[CASES[0]].result, "pass");
    assert.equal(await selectedCase(app), CASES[1]);
    assert.ok((await app.driver.findElement(By.css("[data-slot=run-counts]")).getText()).includes("67% Complete"));

    // A key typed into the notes is text, not a result.
    await clickTab(app, "Notes");
    const notes = await app.driver.findElement(By.xpath("//label[starts-with(normalize-space(.), 'Notes')]//textarea"));
    await notes.sendKeys("Password field clears on Ps");
    assert.equal((await storedRun(app)).results[CASES[1]].notes, "");

    // Leaving through the sidebar stores the note; coming back shows it.
    await click(app, "//nav//a[normalize-space(.)='Test Suites']", "Test Suites in the sidebar");
    await waitFor(async () => (await app.driver.executeScript("return location.pathname")) === "/suites", { what: "the suites page" });
    await waitFor(async () => (await storedRun(app)).results[CASES[1]].notes === "Password field clears on Ps", { what: "the note in the database" });
    assert.equal((await storedRun(app)).results[CASES[1]].result, "fail");
    await click(app, "//nav//a[normalize-space(.)='Executions']", "Executions in the sidebar");
    await clickButton(app, "Resume");
    await waitForText(app.driver, "Complete Run");
    await clickCase(app, CASES[1]);
    await clickTab(app, "Notes");
    const kept = await app.driver.findElement(By.xpath("//label[starts-with(normalize-space(.), 'Notes')]//textarea"));
    assert.equal(await kept.getAttribute("value"), "Password field clears on Ps");
    assert.ok(await app.driver.findElement(By.xpath("//button[starts-with(normalize-space(.), 'File Bug Report')]")).isDisplayed());

    // Evidence: uploaded through the attach dialog, held in the draft.
    await clickTab(app, "Evidence");
    await waitForText(app.driver, "No evidence attached yet.");
    await clickButton(app, "Upload");
    await waitForText(app.driver, "Attach Evidence");
    await app.driver.findElement(By.css('input[type=file][aria-label="Choose files to upload"]')).sendKeys(join(fixtures, "error.png"));
    await clickButton(app, "Attach (1)");
    await noDialog(app);
    await waitFor(async () => (await app.driver.findElements(By.xpath("//*[@role='tab'][normalize-space(.)='Evidence (1)']"))).length === 1, {
      what: "the evidence count",
      timeout: 20_000,
    });
    await waitFor(async () => (await app.driver.findElements(By.css("ul[aria-label='Attached evidence'] img"))).length === 1, {
      what: "the thumbnail tile",
    });

    // The screen fits the window: nothing scrolls sideways.
    const fits = {
      viewport: await app.driver.executeScript(() => [innerWidth, innerHeight]),
      overflow: await pageOverflows(app.driver),
    };
    assert.deepEqual(fits, { viewport: [800, 600], overflow: false });
    writeFileSync(join(screenshotDir(), "run-workspace-evidence.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));
    await app.driver.executeScript(() => document.querySelector("main").scrollTo(0, 0));
    writeFileSync(join(screenshotDir(), "run-workspace-top.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));

    // Complete stores the unsaved evidence with the run.
    await clickButton(app, "Complete Run");
    await waitFor(async () => (await storedRun(app)).status === "completed", { what: "the completed run" });
    const completed = await storedRun(app);
    assert.equal(completed.results[CASES[1]].evidenceIds.length, 1);
    assert.equal(completed.results[CASES[1]].notes, "Password field clears on Ps");

    // Opened again it is read-only until reopened.
    await clickButton(app, "View Execution");
    await waitForText(app.driver, "Reopen Run");
    assert.equal((await app.driver.findElements(By.xpath("//button[normalize-space(.)='Next Test']"))).length, 0);
    await pressKeys(app, "b");
    await clickButton(app, "Reopen Run");
    await waitForText(app.driver, "Next Test");
    await waitFor(async () => (await storedRun(app)).status === "in_progress", { what: "the reopened run" });
    assert.equal((await storedRun(app)).results[CASES[0]].result, "pass");
  });
});
