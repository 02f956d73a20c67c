import assert from "node:assert/strict";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { fakeAnalysis, startFakeModelChat } from "../../fakes/model-chat.mjs";
import { APP_ORIGIN, clickXpath, freshHome, invoke, launchApp, useLocalOllama, waitFor, waitForText } from "./harness.mjs";

const DB = "sqlite:tevarion.db";
const EXAMPLE_CATEGORIES = ["Functional", "Negative", "Boundary", "Validation", "Security"];

async function select(app, query, values = []) {
  const result = await invoke(app.driver, "plugin:sql|select", { db: DB, query, values });
  assert.ok(result.ok, `select failed: ${result.message}`);
  return result.value;
}

async function execute(app, query, values = []) {
  const result = await invoke(app.driver, "plugin:sql|execute", { db: DB, query, values });
  assert.ok(result.ok, `execute failed: ${result.message}`);
}

const clickWhenReady = (app, text, options) => clickXpath(app.driver, `//button[normalize-space(.)='${text}']`, `the button "${text}"`, options);

function pathAndQuery(app) {
  return app.driver.executeScript("return location.pathname + location.search");
}

function bannerShown(app) {
  return app.driver.executeScript("return Boolean(document.querySelector('[data-slot=generation-banner]'))");
}

async function fillWithExample(app) {
  await clickWhenReady(app, "View Sample Requirement");
  await clickWhenReady(app, "Use This Example");
  await waitForText(app.driver, "Example loaded. Edit it or generate as-is.");
}

describe("generating test cases on the desktop with a local model", () => {
  const home = freshHome();
  let app;
  let ollama;
  before(async () => {
    ollama = await startFakeModelChat("ollama");
    app = await launchApp({ home });
    await waitForText(app.driver, "Launch Workspace");
    await clickWhenReady(app, "Launch Workspace");
    // The shell's first storage call creates the schema; then the settings
    // row points the local provider at the fake.
    assert.deepEqual(await invoke(app.driver, "plugin:sql|load", { db: DB }), { ok: true, value: DB });
    await useLocalOllama(app.driver, ollama.origin);
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
  });

  test("the example generates a suite that lands in the database and opens its test plan", async () => {
    ollama.answer(fakeAnalysis({ featureName: "User Authentication", module: "Login", categories: EXAMPLE_CATEGORIES }));
    await app.driver.get(`${APP_ORIGIN}/generate`);
    await fillWithExample(app);
    await clickWhenReady(app, "AIGenerate Test Cases");

    const landed = await waitFor(
      async () => {
        const path = await pathAndQuery(app);
        return path.startsWith("/results?id=") && path;
      },
      { timeout: 30_000, what: "the test plan page of the new suite" },
    );
    const id = new URLSearchParams(landed.split("?")[1]).get("id");

    const [call] = ollama.calls();
    assert.equal(call.path, "/api/chat");
    assert.equal(call.json.model, "llama3.1");

    const rows = await waitFor(async () => {
      const found = await select(app, "SELECT id, feature_name, data FROM test_suites WHERE id = $1", [id]);
      return found.length === 1 && found;
    }, { what: "the suite in the database" });
    const suite = JSON.parse(rows[0].data);
    assert.equal(rows[0].feature_name, "User Authentication");
    assert.equal(suite.provider, "ollama");
    assert.equal(suite.model, "llama3.1");
    assert.equal(suite.input.requirementRef, "US-1234");
    assert.equal(suite.testCases.length, 10);

    const activity = await waitFor(async () => {
      const found = await select(app, "SELECT data FROM activity_log");
      return found.length > 0 && found.map((row) => JSON.parse(row.data));
    }, { what: "the activity entry" });
    assert.deepEqual(
      activity.map(({ message, suiteId }) => ({ message, suiteId })),
      [{ message: 'Generated "User Authentication"', suiteId: id }],
    );
  });

  test("cancelling from the banner on another page stores nothing, whatever the model answers later", async () => {
    ollama.answer(fakeAnalysis({ featureName: "User Authentication", categories: EXAMPLE_CATEGORIES }), { delayMs: 5_000 });
    await app.driver.get(`${APP_ORIGIN}/generate`);
    await fillWithExample(app);
    await clickWhenReady(app, "AIGenerate Test Cases");
    await waitForText(app.driver, "local models can take 1–3 minutes depending on your hardware");

    await app.driver.findElement(By.css('a[href="/suites"]')).click();
    await waitFor(async () => (await pathAndQuery(app)) === "/suites", { what: "the Suites page" });
    await waitFor(() => bannerShown(app), { what: "the generation banner" });
    await app.driver.findElement(By.css('[data-slot=generation-banner] button[aria-label="Cancel generation"]')).click();
    await clickWhenReady(app, "Cancel Generation");
    await waitForText(app.driver, "Generation cancelled.");
    await waitFor(async () => !(await bannerShown(app)), { what: "the banner to go" });

    // Let the local model's answer arrive; the host's call could not be stopped.
    await waitFor(() => ollama.calls().length === 2, { what: "the second model request" });
    await delay(5_500);
    assert.equal((await select(app, "SELECT id FROM test_suites")).length, 1);
    assert.equal((await select(app, "SELECT id FROM activity_log")).length, 1);
    assert.equal(await pathAndQuery(app), "/suites");
  });

  test("a model the local server lacks is named, with the command that installs it", async () => {
    ollama.reply({ status: 404, json: { error: 'model "llama3.1" not found, try pulling it first' } });
    await app.driver.get(`${APP_ORIGIN}/generate`);
    await fillWithExample(app);
    await clickWhenReady(app, "AIGenerate Test Cases");
    await waitForText(
      app.driver,
      'Ollama model "llama3.1" isn\'t installed. Run "ollama pull llama3.1" in a terminal, or pick a different model in Settings.',
    );
    assert.equal((await select(app, "SELECT id FROM test_suites")).length, 1);
  });
});
