import assert from "node:assert/strict";
import { createSign, generateKeyPairSync } from "node:crypto";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { APP_ORIGIN, clickButton, launchApp, openToolbox, showToolList, waitFor, waitForText } from "./harness.mjs";

const PINS_KEY = "tevarion:favorite-tools";

// The driver does not scroll inside the page's own scroll boxes, so elements
// there are brought into view first.
async function inView(driver, element) {
  await driver.executeScript((target) => target.scrollIntoView({ block: "center" }), element);
  return element;
}

const toolRow = async (driver, id) => inView(driver, await driver.findElement(By.css(`[data-slot=tool-row][data-tool-id="${id}"]`)));

function groups(driver) {
  return driver.executeScript(() =>
    [...document.querySelectorAll("[data-slot=tool-group]")].map((group) => [
      group.getAttribute("aria-label"),
      [...group.querySelectorAll("[data-slot=tool-row]")].map((row) => row.dataset.toolId),
    ]),
  );
}

const panelTitle = (driver) => driver.executeScript(() => document.getElementById("tool-panel-title")?.textContent ?? null);

async function selectTool(driver, id, title) {
  // A reload folds the list to the rail again in this window.
  await showToolList(driver);
  await (await toolRow(driver, id)).click();
  await waitFor(async () => (await panelTitle(driver)) === title, { what: `the ${title} panel` });
}

async function fieldByLabel(driver, label) {
  return inView(driver, await driver.findElement(By.xpath(`//label[normalize-space()='${label}']/following-sibling::*[self::input or self::textarea]`)));
}

const b64url = (value) => Buffer.from(JSON.stringify(value)).toString("base64url");

function rs256Token(privateKey, header, payload) {
  const input = `${b64url({ alg: "RS256", typ: "JWT", ...header })}.${b64url(payload)}`;
  const signature = createSign("RSA-SHA256").update(input).sign(privateKey).toString("base64url");
  return `${input}.${signature}`;
}

describe("the Toolbox in the desktop window", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await openToolbox(app.driver);
  });
  after(() => app?.quit());

  test("pins survive a reload, in catalogue order, stored in pin order", async () => {
    const { driver } = app;
    for (const id of ["alarm", "jwt-decoder"]) {
      const row = await toolRow(driver, id);
      await driver.actions().move({ origin: row }).perform();
      await row.findElement(By.css("button[title='Pin to top']")).click();
    }
    await waitFor(async () => (await groups(driver))[0]?.[0] === "Pinned", { what: "the Pinned group" });
    assert.equal(await driver.executeScript((key) => localStorage.getItem(key), PINS_KEY), '["alarm","jwt-decoder"]');
    // Pinning selected nothing.
    assert.equal(await panelTitle(driver), "JSON Formatter");

    await driver.navigate().refresh();
    await waitFor(async () => (await groups(driver))[0]?.[0] === "Pinned", { timeout: 20_000, what: "the Pinned group after the reload" });
    const shown = await groups(driver);
    assert.deepEqual(shown[0], ["Pinned", ["jwt-decoder", "alarm"]]);
    assert.deepEqual(
      shown.map(([name]) => name),
      ["Pinned", "Data", "Testing", "QA Workflow"],
    );
    assert.equal(await (await toolRow(driver, "alarm")).findElement(By.css("button")).getAttribute("title"), "Unpin");
  });

  test("a pattern that backtracks without end is stopped after a second and the page never stalls", async () => {
    const { driver } = app;
    await selectTool(driver, "regex-tester", "Regex Tester");
    // The engine gives up a single search after a bounded number of steps, so
    // what runs away is a pattern that needs many such searches over the text.
    await (await fieldByLabel(driver, "Test string")).sendKeys(`${"a".repeat(25)}!`.repeat(10));
    // Records the longest gap between timer ticks: a busy page thread shows as a long gap.
    await driver.executeScript(() => {
      window.__longestGap = 0;
      let last = performance.now();
      window.__gapTimer = setInterval(() => {
        const now = performance.now();
        window.__longestGap = Math.max(window.__longestGap, now - last);
        last = now;
      }, 20);
    });
    await (await fieldByLabel(driver, "Pattern")).sendKeys("(a+)+$|!");
    await waitForText(driver, "Matching was stopped after 1 second", { timeout: 5_000 });
    const longestGap = await driver.executeScript(() => {
      clearInterval(window.__gapTimer);
      return window.__longestGap;
    });
    assert.ok(longestGap < 500, `the page thread stalled for ${longestGap} ms`);

    // The next pattern runs in a fresh worker.
    const pattern = await fieldByLabel(driver, "Pattern");
    await pattern.sendKeys(Key.END, ...Array.from("(a+)+$|!", () => Key.BACK_SPACE), "a+!");
    await waitForText(driver, "10 matches");
    const marks = await driver.executeScript(() => [...document.querySelectorAll("[data-slot=regex-highlight] mark")].map((mark) => mark.textContent));
    assert.deepEqual(marks, Array(10).fill(`${"a".repeat(25)}!`));
  });

  describe("a JWKS key fetched through the host", () => {
    let server;
    let origin;
    const received = [];
    const { privateKey, publicKey } = generateKeyPairSync("rsa", { modulusLength: 2048 });

    before(async () => {
      const jwk = { ...publicKey.export({ format: "jwk" }), kid: "main", alg: "RS256", use: "sig" };
      // No CORS headers: only a request made outside the web view can read this.
      server = createServer((request, response) => {
        received.push({ method: request.method, url: request.url });
        response.writeHead(200, { "Content-Type": "application/json" });
        response.end(JSON.stringify({ keys: [{ kty: "oct", kid: "other", k: "c2VjcmV0" }, jwk] }));
      });
      await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
      origin = `http://127.0.0.1:${server.address().port}`;
    });
    after(() => new Promise((resolve) => server?.close(resolve)));

    test("verifies a token by its kid, and a changed token drops the outcome", async (t) => {
      const { driver } = app;
      if (!(await driver.executeScript(() => navigator.onLine))) {
        t.skip("the web view reports no network connection here");
        return;
      }
      await selectTool(driver, "jwt-decoder", "JWT Decoder");
      const token = rs256Token(privateKey, { kid: "main" }, { sub: "qa-1", role: "tester", exp: Math.floor(Date.now() / 1000) + 3600 });
      const area = driver.findElement(By.css("textarea[aria-label='JWT token']"));
      await area.sendKeys(token);
      await clickButton(app, "Decode");
      await waitForText(driver, "Token active");
      await (await inView(driver, await driver.findElement(By.css("input[placeholder$='/.well-known/jwks.json']")))).sendKeys(
        `${origin}/.well-known/jwks.json`,
      );
      await clickButton(app, "Fetch & verify");
      await waitForText(driver, "Signature is valid for the provided key.");
      assert.deepEqual(received, [{ method: "GET", url: "/.well-known/jwks.json" }]);
      const badges = () => driver.executeScript(() => [...document.querySelectorAll("[data-slot=jwt-badges] > *")].map((badge) => badge.textContent));
      assert.ok((await badges()).includes("Signature valid"));

      await (await inView(driver, area)).sendKeys("x");
      await waitFor(async () => (await badges()).includes("Signature not verified"), { what: "the outcome to drop" });
      assert.equal((await driver.findElements(By.css("[data-slot=verification]"))).length, 0);
    });
  });
});
