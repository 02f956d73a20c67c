import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { enterWorkspace, startWebApp } from "./harness.mjs";

const STORED = {
  activeProvider: "openai",
  anthropic: { apiKey: "sk-ant-stored", model: "claude-test" },
  openai: { apiKey: "sk-openai-stored", model: "gpt-4o-mini" },
  gemini: { apiKey: "", model: "gemini-2.0-flash" },
  ollama: { host: "http://127.0.0.1:9", model: "llama3.1" },
};
const JIRA = { baseUrl: "https://acme.example", email: "qa@example.com", apiToken: "jira-token", defaultProjectKey: "AUTH" };

// Answers the route with a server error until `mend()`, then with `reply`.
function failing(reply) {
  const route = () => (route.mended ? reply : { status: 500, json: { error: "boom" } });
  route.mended = false;
  route.mend = () => (route.mended = true);
  return route;
}

// What the page stored; the connection checks and model lists ask, they keep nothing.
const ASKING = new Set(["/api/provider-status", "/api/models"]);
const writes = (api) =>
  api.requests.filter((request) => request.method !== "GET" && request.method !== "OPTIONS" && !ASKING.has(request.path)).map((r) => `${r.method} ${r.path}`);

// A read that failed must not be taken for "nothing stored": the page says
// so with a Retry and writes nothing until a read has succeeded.
describe("web mode: a failed read", () => {
  let app;
  before(async () => {
    app = await startWebApp();
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.close();
  });
  beforeEach(() => {
    app.api.reset();
    app.api.reply("GET", "/api/migration-status", { json: { migrated: true } });
    app.api.reply("GET", "/api/activity-log", { json: { entries: [], clearedAt: null } });
    app.api.reply("GET", "/api/test-suites", { json: [] });
    app.api.reply("GET", "/api/execution-runs", { json: [] });
    app.api.reply("PUT", "/api/settings", { status: 204 });
    app.api.reply("PUT", "/api/jira/settings", { status: 204 });
    app.api.reply("POST", "/api/knowledge-categories", { status: 204 });
  });

  test("of the settings shows its error and a Retry, then the stored record; nothing is put over it", async () => {
    const settings = failing({ json: STORED });
    app.api.reply("GET", "/api/settings", settings);
    await app.page.goto(app.url("/settings?tab=ai-models"));
    const alert = app.page.getByRole("alert").filter({ hasText: "Couldn't load your settings." });
    await alert.getByText("Request to /settings failed with 500").waitFor();
    assert.equal(await app.page.getByRole("tab").count(), 0);
    settings.mend();
    await alert.getByRole("button", { name: "Retry" }).click();
    await app.page.getByRole("tab", { name: "AI Models", selected: true }).waitFor();
    assert.deepEqual(writes(app.api), []);
  });

  test("of the Jira record shows in its card, and its fields stay off until a retry reads it", async () => {
    app.api.reply("GET", "/api/settings", { json: STORED });
    const jira = failing({ json: JIRA });
    app.api.reply("GET", "/api/jira/settings", jira);
    await app.page.goto(app.url("/settings?tab=integrations&provider=jira"));
    const card = app.page.locator("[data-slot=settings-card]");
    await card.getByText("Couldn't load your Jira settings.").waitFor();
    assert.equal(await card.getByLabel("Site URL").isDisabled(), true);
    jira.mend();
    await card.getByRole("button", { name: "Retry" }).click();
    await card.getByLabel("Site URL").and(app.page.locator(":enabled")).waitFor();
    assert.equal(await card.getByLabel("Site URL").inputValue(), "https://acme.example");
    assert.deepEqual(writes(app.api), []);
  });

  test("of the knowledge categories seeds nothing", async () => {
    app.api.reply("GET", "/api/settings", { json: STORED });
    app.api.reply("GET", "/api/knowledge-articles", { json: [] });
    app.api.reply("GET", "/api/knowledge-categories", { status: 502, body: "<html>Bad gateway</html>" });
    await app.page.goto(app.url("/knowledge"));
    await app.page.getByText("Couldn't load your knowledge articles.").waitFor();
    assert.deepEqual(writes(app.api), []);
  });

  test("with nothing stored yet (404) still opens on the defaults", async () => {
    await app.page.goto(app.url("/settings?tab=integrations&provider=jira"));
    const card = app.page.locator("[data-slot=settings-card]");
    await card.getByLabel("Site URL").and(app.page.locator(":enabled")).waitFor();
    assert.equal(await card.getByLabel("Site URL").inputValue(), "");
    assert.equal(await app.page.getByRole("alert").filter({ hasText: "Couldn't load" }).count(), 0);
  });
});
