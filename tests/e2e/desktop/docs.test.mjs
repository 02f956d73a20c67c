import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, launchApp, pageOverflows, waitFor } from "./harness.mjs";

async function openPage(driver, path, heading) {
  await driver.get(`${APP_ORIGIN}${path}`);
  await waitFor(
    async () => {
      const launch = await driver.findElements(By.xpath("//button[normalize-space()='Launch Workspace']"));
      if (launch.length > 0) await launch[0].click();
      return (await driver.findElements(By.xpath(`//h1[normalize-space()='${heading}']`))).length > 0;
    },
    { timeout: 20_000, what: `the page ${path}` },
  );
}

describe("the guide and the release notes in the desktop window", () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.quit());

  test("Ctrl+K reaches the guide's search box from another control; results fit the 800 × 600 window", async () => {
    const { driver } = app;
    await openPage(driver, "/docs", "Documentation");
    const category = await driver.findElement(By.xpath("//button[normalize-space()='Reference']"));
    await category.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    const focused = await driver.executeScript(() => document.activeElement?.getAttribute("aria-label"));
    assert.equal(focused, "Search documentation");
    await driver.switchTo().activeElement().sendKeys("privacy");
    await waitFor(
      async () =>
        (await driver.executeScript(() => [...document.querySelectorAll("[data-slot=doc-section] > button")].map((b) => b.textContent))).join("|") ===
        "Data & privacyPrivacy|Backups & deleting your dataPrivacy",
      { what: "the two Privacy sections" },
    );
    assert.deepEqual(await driver.executeScript(() => [innerWidth, innerHeight]), [800, 600]);
    assert.equal(await pageOverflows(driver), false, "the Docs page scrolls sideways");
  });

  test("the Updates page lists 46 items over six versions without scrolling sideways", async () => {
    const { driver } = app;
    await openPage(driver, "/updates", "Updates");
    const versions = await driver.executeScript(() =>
      [...document.querySelectorAll("main section")].map((card) => [card.querySelector("h2").textContent, card.querySelectorAll("li").length]),
    );
    assert.deepEqual(versions, [
      ["v1.5.0", 11],
      ["v1.4.0", 8],
      ["v1.3.0", 10],
      ["v1.2.0", 2],
      ["v1.1.0", 5],
      ["v1.0.0", 10],
    ]);
    assert.equal(await pageOverflows(driver), false, "the Updates page scrolls sideways");
  });
});
