import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, clickButton, enterWorkspace, freshHome, launchApp, pageOverflows, sql, waitFor, waitForText } from "./harness.mjs";

const DAY_MS = 86_400_000;
const LONG_NAME = "Checkout with saved cards, gift vouchers and split payments across several currencies and regions";

// Into the shell (through the launch screen on a first start), whose mount
// opens the database and hands the page's storage to the driver.
// Logs each message through the page's own provider, oldest first.
async function seed(app, messages) {
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const provider = window.__TEVARION_STORAGE__.provider;
     (async () => {
       for (const message of arguments[0]) {
         await provider.logActivity(message);
         // Distinct times keep the order.
         await new Promise((resolve) => setTimeout(resolve, 5));
       }
     })().then(() => done({ ok: true }), (error) => done({ ok: false, message: String(error && error.message) }));`,
    messages,
  );
  assert.ok(result.ok, `seeding: ${result.message}`);
}

// Each row as [message, time], top to bottom.
function rows(app) {
  return app.driver.executeScript(() =>
    Array.from(document.querySelectorAll('ul[aria-label="Activity entries"] > li'), (row) =>
      Array.from(row.querySelectorAll("p"), (line) => line.textContent),
    ),
  );
}

describe("the activity page on the desktop", () => {
  const home = freshHome();
  let app;
  before(async () => {
    app = await launchApp({ home });
    await enterWorkspace(app);
  });
  after(() => app?.quit());

  test("lists the stored entries newest first, each with its badge, in the 800 × 600 window", async () => {
    await seed(app, [
      'Created Test Suite "Login"',
      `Exported "${LONG_NAME}" as Excel (.xlsx)`,
      'Moved Test Suite "Login" to Recycle Bin',
    ]);
    // An entry from three days ago shows its date.
    const [{ user_email: user }] = await sql(app, "select", "SELECT user_email FROM activity_log LIMIT 1");
    const old = new Date(Date.now() - 3 * DAY_MS);
    const entry = { id: "e2e-old", message: "Imported Test Suite \"Legacy\"", timestamp: old.toISOString() };
    await sql(app, "execute", "INSERT INTO activity_log (id, user_email, timestamp, data) VALUES ($1, $2, $3, $4)", [
      entry.id,
      user,
      entry.timestamp,
      JSON.stringify(entry),
    ]);
    const month = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"][old.getMonth()];
    const oldDate = `${month}-${String(old.getDate()).padStart(2, "0")}-${old.getFullYear()}`;

    await app.driver.get(`${APP_ORIGIN}/activity`);
    await waitForText(app.driver, "Everything that's happened, most recent first.");
    await waitFor(async () => (await rows(app)).length === 4, { what: "four activity rows" });
    assert.deepEqual(await rows(app), [
      ['Moved Test Suite "Login" to Recycle Bin', "Just now"],
      [`Exported "${LONG_NAME}" as Excel (.xlsx)`, "Just now"],
      ['Created Test Suite "Login"', "Just now"],
      ['Imported Test Suite "Legacy"', oldDate],
    ]);

    const layout = await app.driver.executeScript(() => {
      const rowsShown = Array.from(document.querySelectorAll('ul[aria-label="Activity entries"] > li'));
      const message = rowsShown[1].querySelector("p");
      const card = rowsShown[1].closest("section").getBoundingClientRect();
      const badges = rowsShown.map((row) => {
        const badge = row.querySelector('[data-slot="activity-badge"]');
        const box = badge.getBoundingClientRect();
        return { width: box.width, height: box.height, color: getComputedStyle(badge).color };
      });
      return {
        viewport: [innerWidth, innerHeight],
        messageCut: message.scrollWidth > message.clientWidth && getComputedStyle(message).textOverflow === "ellipsis",
        messageInsideCard: message.getBoundingClientRect().right <= card.right,
        badges,
      };
    });
    assert.deepEqual(layout.viewport, [800, 600]);
    assert.equal(await pageOverflows(app.driver), false, "the page scrolls sideways");
    assert.equal(layout.messageCut, true, "the long message is not cut with an ellipsis");
    assert.equal(layout.messageInsideCard, true);
    for (const badge of layout.badges) assert.deepEqual([badge.width, badge.height], [36, 36]);
    // Icon colours of the destructive, info, primary and muted tones.
    assert.deepEqual(
      layout.badges.map((badge) => badge.color),
      ["rgb(185, 28, 28)", "rgb(0, 106, 163)", "rgb(30, 64, 175)", "rgb(85, 100, 118)"],
    );
  });

  test("shows an entry logged on another page when the user comes back", async () => {
    await app.driver.executeScript(() => {
      window.__stillThisLoad = true;
    });
    await app.driver.findElement(By.css('a[href="/suites"]')).click();
    await clickButton(app, "New Suite");
    const name = await app.driver.findElement(By.xpath("//label[contains(., 'Feature name')]//input"));
    await name.sendKeys("Payments");
    await clickButton(app, "Create");
    await waitFor(async () => (await sql(app, "select", "SELECT id FROM activity_log")).length === 5, {
      what: "the new entry in the database",
    });

    await app.driver.navigate().back();
    await waitFor(async () => (await rows(app))[0]?.[0] === 'Created Test Suite "Payments"', { what: "the new row on top" });
    assert.equal(await app.driver.executeScript(() => window.__stillThisLoad === true), true, "the page was reloaded");
    // The entry of a blank suite carries no suite id, so the suite is also
    // listed as generated, at its creation time.
    assert.deepEqual((await rows(app)).slice(0, 2), [
      ['Created Test Suite "Payments"', "Just now"],
      ['Generated "Payments"', "Just now"],
    ]);
    assert.equal((await rows(app)).length, 6);
  });
});
