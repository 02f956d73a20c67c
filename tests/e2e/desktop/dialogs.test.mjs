// Edits in a form dialog are not thrown away by a key or a stray click: the
// real window asks first. Screenshots in screenshotDir()/dialogs.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { checkoutCase, checkoutSuite } from "./fixtures.mjs";
import { APP_ORIGIN, enterWorkspace, invoke, launchApp, mouseClick, pressKeys, screenshot, screenshotDir, store, waitFor, waitForText, windowGeometry } from "./harness.mjs";

const SHOTS = join(screenshotDir(), "dialogs");

const SUITE = checkoutSuite(
  "suite-dialogs",
  [checkoutCase("TC-1", "Pay by card", { objective: "Card payments work", requirementReference: "", priority: "Medium", severity: "Minor" })],
  { provider: "anthropic", createdAt: "2026-01-02T00:00:00.000Z" },
);

const titleBox = "[role=dialog] [data-slot=test-case-fields] input:not([readonly])";

describe("the discard question on the desktop", () => {
  let app;

  before(async () => {
    app = await launchApp();
    await enterWorkspace(app);
    await store(app, "saveTestSuite", SUITE);
  });
  after(async () => {
    await app?.quit();
  });

  const dialogs = () => app.driver.executeScript(() => [...document.querySelectorAll("[role=dialog], [role=alertdialog]")].map((box) => box.getAttribute("role")));
  const fieldValue = () => app.driver.executeScript((css) => document.querySelector(css)?.value ?? null, titleBox);

  test("Edit Test Case with an edit asks on Escape and on a backdrop click; Keep Editing keeps it, Discard drops it", async () => {
    await app.driver.get(`${APP_ORIGIN}/results?id=${SUITE.id}`);
    await enterWorkspace(app);
    await waitForText(app.driver, "Pay by card", { timeout: 20_000 });
    const view = await windowGeometry(app);
    assert.deepEqual([view.width, view.height], [800, 600]);

    await waitFor(async () => {
      const [actions] = await app.driver.findElements(By.css("#test-case-row-TC-1 button[aria-label='Row actions']"));
      if (!actions) return false;
      await actions.click();
      return true;
    });
    await waitFor(async () => {
      const [edit] = await app.driver.findElements(By.xpath("//*[@role='menuitem'][normalize-space(.)='Edit']"));
      if (!edit) return false;
      await edit.click();
      return true;
    });
    await waitForText(app.driver, "Edit Test Case");
    const title = await waitFor(async () => (await app.driver.findElements(By.css(titleBox)))[0]);
    await title.click();
    await title.sendKeys(" twice");
    assert.equal(await fieldValue(), "Pay by card twice");

    // A real Escape from the keyboard.
    pressKeys("Escape");
    await waitForText(app.driver, "Discard changes?");
    await waitForText(app.driver, "Your changes will be lost.");
    await screenshot(app, join(SHOTS, "edit-test-case-discard.png"));
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Keep Editing']")).click();
    await waitFor(async () => (await dialogs()).join() === "dialog", { what: "the question to go, the form to stay" });
    assert.equal(await fieldValue(), "Pay by card twice");

    // A real click on the dimmed backdrop beside the form.
    await mouseClick(app.driver, view, "[data-slot=dialog-backdrop]", { fx: 0.02, fy: 0.5 });
    await waitForText(app.driver, "Discard changes?");
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Keep Editing']")).click();
    await waitFor(async () => (await dialogs()).join() === "dialog", { what: "the question to go after the backdrop click" });
    assert.equal(await fieldValue(), "Pay by card twice");

    pressKeys("Escape");
    await waitForText(app.driver, "Discard changes?");
    await app.driver.findElement(By.xpath("//button[normalize-space(.)='Discard']")).click();
    await waitFor(async () => (await dialogs()).length === 0, { what: "the form to close" });
    const [row] = await invoke(app.driver, "plugin:sql|select", {
      db: "sqlite:tevarion.db",
      query: "SELECT data FROM test_suites WHERE id = $1",
      values: [SUITE.id],
    }).then((result) => result.value);
    assert.equal(JSON.parse(row.data).testCases[0].title, "Pay by card");
  });
});
