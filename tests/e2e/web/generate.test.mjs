import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { mountModelApi } from "../../fakes/model-api.mjs";
import { fakeAnalysis } from "../../fakes/model-chat.mjs";
import { enterWorkspace, startWebApp } from "./harness.mjs";

const EXAMPLE_CATEGORIES = ["Functional", "Negative", "Boundary", "Validation", "Security"];

// The web-mode server's storage routes, just enough for the Generate page:
// the settings hold a cloud key, suites and activity entries are kept in memory.
function serveStorage(api) {
  const suites = [];
  const activity = [];
  api.reply("GET", "/api/settings", {
    json: {
      activeProvider: "anthropic",
      anthropic: { apiKey: "sk-test", model: "claude-test" },
      openai: { apiKey: "", model: "gpt-4o" },
      gemini: { apiKey: "", model: "gemini-2.0-flash" },
      ollama: { host: "http://127.0.0.1:11434", model: "llama3.1" },
    },
  });
  api.reply("GET", "/api/test-suites", () => ({ json: suites }));
  api.reply("POST", "/api/test-suites", (request) => {
    suites.unshift(JSON.parse(request.body));
    return { status: 204 };
  });
  api.reply("GET", "/api/activity-log", () => ({ json: { entries: activity, clearedAt: null } }));
  api.reply("POST", "/api/activity-log", (request) => {
    activity.unshift(JSON.parse(request.body));
    return { status: 204 };
  });
  api.reply("GET", "/api/migration-status", { json: { migrated: true } });
  return { suites, activity };
}

describe("web mode: generating test cases", () => {
  let app;
  let model;
  let stored;
  before(async () => {
    app = await startWebApp();
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.close();
  });
  beforeEach(async () => {
    app.api.reset();
    stored = serveStorage(app.api);
    model = mountModelApi(app.api);
    // A fresh page load: the form and the stores start empty.
    await app.page.goto(app.url("/generate"));
    await app.page.getByRole("heading", { name: "Generate Test Cases" }).waitFor();
  });

  async function fillWithExample() {
    const { page } = app;
    await page.getByRole("button", { name: "View Sample Requirement" }).click();
    await page.getByRole("dialog").getByRole("button", { name: "Use This Example" }).click();
    await page.getByText("Example loaded. Edit it or generate as-is.").waitFor();
  }

  function generateButton() {
    return app.page.locator("button", { hasText: /^AIGenerate Test Cases$/ });
  }

  test("the example generates a suite that is stored, logged and opened", async () => {
    const { page } = app;
    model.answer("/api/generate", fakeAnalysis({ featureName: "User Authentication", module: "Login", categories: EXAMPLE_CATEGORIES }));
    await fillWithExample();
    await generateButton().click();

    await page.waitForURL(/\/results\?id=/);
    const id = new URL(page.url()).searchParams.get("id");
    assert.match(id, /^[0-9a-f-]{36}$/);

    const [call] = model.calls();
    assert.equal(call.path, "/api/generate");
    assert.equal(call.json.input.featureName, "User Authentication");
    assert.deepEqual(call.json.input.testingCategories, EXAMPLE_CATEGORIES);

    assert.equal(stored.suites.length, 1);
    const [suite] = stored.suites;
    assert.equal(suite.id, id);
    assert.equal(suite.featureName, "User Authentication");
    assert.equal(suite.provider, "anthropic");
    assert.equal(suite.model, "claude-test");
    assert.equal(suite.input.requirementRef, "US-1234");
    assert.equal(suite.testCases.length, 10);
    assert.ok(suite.generationDurationMs >= 0);
    assert.ok(suite.analysis.traceability.length > 0);
    assert.deepEqual(
      stored.activity.map(({ message, suiteId }) => ({ message, suiteId })),
      [{ message: 'Generated "User Authentication"', suiteId: id }],
    );
    assert.deepEqual(app.pageErrors, []);
  });

  test("a run keeps going on other pages, keeps the form, and the banner's cancel stores nothing", async () => {
    const { page } = app;
    model.answer("/api/generate", fakeAnalysis({ categories: EXAMPLE_CATEGORIES }), { delayMs: 4_000 });
    await fillWithExample();
    await generateButton().click();
    await page.getByText("Analyzing the requirement...").waitFor();

    const workspace = page.getByRole("navigation", { name: "Workspace" });
    await workspace.getByRole("link", { name: "Test Suites" }).click();
    await page.waitForURL(app.url("/suites"));
    const banner = page.locator("[data-slot=generation-banner]");
    await banner.getByText("Generating test cases...").waitFor();
    await banner.getByText(/^\d+s elapsed$/).waitFor();

    // Back on the page: the progress card and the form as it was.
    await banner.getByRole("button", { name: "View" }).click();
    await page.waitForURL(app.url("/generate"));
    await page.getByText("Analyzing the requirement...").waitFor();
    assert.equal(await page.getByLabel(/^Feature Name/).inputValue(), "User Authentication");
    assert.equal(await banner.count(), 0);

    await workspace.getByRole("link", { name: "Test Suites" }).click();
    await banner.getByRole("button", { name: "Cancel generation" }).click();
    await page.getByRole("button", { name: "Cancel Generation" }).click();
    await page.getByText("Generation cancelled.").waitFor();
    await banner.waitFor({ state: "detached" });

    // The model answers after the cancel; nothing of it may land.
    await page.waitForTimeout(4_500);
    assert.equal(model.calls().length, 1);
    assert.deepEqual(stored.suites, []);
    assert.deepEqual(stored.activity, []);
    assert.equal(page.url(), app.url("/suites"));

    // The form lives only as long as the page context.
    await page.goto(app.url("/generate"));
    await page.getByText("Tip: not sure what to write?").waitFor();
    assert.equal(await page.getByLabel(/^Feature Name/).inputValue(), "");
  });

  test("a run that ends on another page offers View Results instead of leaving that page", async () => {
    const { page } = app;
    model.answer("/api/generate", fakeAnalysis({ featureName: "User Authentication", categories: EXAMPLE_CATEGORIES }), {
      delayMs: 1_500,
    });
    await fillWithExample();
    await generateButton().click();
    await page.getByRole("navigation", { name: "Workspace" }).getByRole("link", { name: "Test Suites" }).click();

    await page.getByText(/^Generated 10 test cases for "User Authentication" in \ds\.$/).waitFor();
    assert.equal(page.url(), app.url("/suites"));
    await page.getByRole("button", { name: "View Results" }).click();
    await page.waitForURL(app.url(`/results?id=${stored.suites[0].id}`));
  });

  test("a model failure is shown and the form stays for another try", async () => {
    const { page } = app;
    model.fail(401, "Invalid API key");
    await fillWithExample();
    await generateButton().click();
    await page.locator("[data-sonner-toast][data-type=error]", { hasText: "Invalid API key" }).waitFor();
    assert.equal(stored.suites.length, 0);
    assert.equal(await page.getByLabel(/^Feature Name/).inputValue(), "User Authentication");
    assert.equal(await generateButton().isEnabled(), true);
  });
});
