import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { startFakeAnthropicModels, startFakeOllamaTags } from "../../fakes/model-lists.mjs";
import { APP_ORIGIN, freshHome, invoke, launchApp, waitFor } from "./harness.mjs";

const KEY = "sk-ant-e2e-1234";

// Opens the AI Models tab, passing the launch screen when it shows.
async function openAiModels(driver) {
  await driver.get(`${APP_ORIGIN}/settings?tab=ai-models`);
  await waitFor(
    async () => {
      const launch = await driver.findElements(By.xpath("//button[normalize-space()='Launch Workspace']"));
      if (launch.length > 0) await launch[0].click();
      return (await driver.findElements(By.css("input[type=password], #ollama-host"))).length > 0;
    },
    { timeout: 20_000, what: "the AI Models tab" },
  );
}

function indicatorText(driver) {
  return driver.executeScript(() => document.querySelector("[data-slot=connection-indicator]")?.textContent ?? null);
}

async function settingsRow(driver) {
  const db = await invoke(driver, "plugin:sql|load", { db: "sqlite:tevarion.db" });
  assert.equal(db.ok, true, JSON.stringify(db));
  const rows = await invoke(driver, "plugin:sql|select", {
    db: db.value,
    query: "SELECT data FROM settings WHERE user_email = $1",
    values: ["local-guest"],
  });
  assert.equal(rows.ok, true, JSON.stringify(rows));
  return rows.value.length === 0 ? null : JSON.parse(rows.value[0].data);
}

describe("the AI Models settings on the desktop", () => {
  let anthropic;
  let ollama;
  let home;
  let app;
  const start = async () => {
    app = await launchApp({ home, vendorUrls: { anthropic: anthropic.origin } });
    await openAiModels(app.driver);
  };

  before(async () => {
    anthropic = await startFakeAnthropicModels({ apiKey: KEY });
    ollama = await startFakeOllamaTags({ models: ["llama3.1:latest"] });
    home = freshHome();
    await start();
  });
  after(async () => {
    await app?.quit();
    await anthropic?.close();
    await ollama?.close();
  });

  test("a typed API key survives a restart, lives in the credential store and not in the database", async () => {
    await app.driver.findElement(By.css("input[type=password]")).sendKeys(KEY);
    await waitFor(async () => (await indicatorText(app.driver)) === "Anthropic · Connected", {
      timeout: 15_000,
      what: "the indicator to connect with the typed key",
    });
    const asked = anthropic.requests.filter((request) => request.method === "GET" && request.headers["x-api-key"] === KEY);
    assert.ok(asked.length >= 1, "the vendor's model list was asked with the key");

    await waitFor(async () => (await settingsRow(app.driver))?.anthropic?.model !== undefined, { what: "the settings row" });
    await app.quit();
    await start();

    const box = app.driver.findElement(By.css("input[type=password]"));
    await waitFor(async () => (await box.getAttribute("value")) === KEY, { what: "the key shown again after the restart" });
    const row = await settingsRow(app.driver);
    assert.equal(row.anthropic.apiKey, "");
    assert.equal(row.activeProvider, "anthropic");
    assert.deepEqual(await invoke(app.driver, "credential_read", { entry: "local-guest/settings/anthropic.apiKey" }), {
      ok: true,
      value: KEY,
    });
  });

  test("with a local Ollama server the indicator reads connected", async () => {
    await app.driver.findElement(By.css("option[value=ollama]")).click();
    const host = await waitFor(async () => (await app.driver.findElements(By.css("#ollama-host")))[0], { what: "the Ollama host box" });
    const typed = await host.getAttribute("value");
    await host.click();
    await host.sendKeys(Key.END, ...Array.from(typed, () => Key.BACK_SPACE), `${ollama.origin}/`);
    await waitFor(async () => (await host.getAttribute("value")) === `${ollama.origin}/`, { what: "the typed host" });
    await waitFor(async () => (await indicatorText(app.driver)) === "Ollama · Connected", {
      timeout: 15_000,
      what: "the indicator to connect to Ollama",
    });
    assert.ok(ollama.requests.some((request) => request.method === "GET" && request.path === "/api/tags"));
  });
});
