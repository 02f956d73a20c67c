import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { enterWorkspace, startWebApp } from "./harness.mjs";

// Writes leave without being awaited by the page; wait for them here.
async function until(check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error("timed out waiting for the condition");
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

const TRELLO = { apiKey: "trello-key", token: "trello-token", boardId: "board-1" };

// The web-mode server's routes the Settings page reads, with the Trello record
// kept in memory so edits can be checked.
function serveSettings(api) {
  const trello = { record: { ...TRELLO }, writes: [] };
  api.reply("GET", "/api/settings", {
    json: {
      activeProvider: "ollama",
      anthropic: { apiKey: "", model: "claude-test" },
      openai: { apiKey: "", model: "gpt-4o" },
      gemini: { apiKey: "", model: "gemini-2.0-flash" },
      ollama: { host: "", model: "llama3.1" },
    },
  });
  api.reply("GET", "/api/migration-status", { json: { migrated: true } });
  api.reply("GET", "/api/activity-log", { json: { entries: [], clearedAt: null } });
  api.reply("GET", "/api/test-suites", { json: [] });
  api.reply("GET", "/api/trello/settings", () => ({ json: trello.record }));
  api.reply("PUT", "/api/trello/settings", (request) => {
    trello.record = JSON.parse(request.body);
    trello.writes.push(trello.record);
    return { status: 204 };
  });
  return trello;
}

describe("web mode: tracker settings", () => {
  let app;
  let trello;
  before(async () => {
    app = await startWebApp();
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.close();
  });
  beforeEach(async () => {
    app.api.reset();
    trello = serveSettings(app.api);
    await app.page.goto(app.url("/settings?tab=integrations&provider=trello"));
    await app.page.locator("[data-slot=settings-card]").getByText("Import open cards from a Trello board into Generate.").waitFor();
    // The card shows before the stored record arrives; its fields are enabled once it has.
    await app.page.locator("[data-slot=settings-card] input:enabled").first().waitFor();
  });

  function card() {
    return app.page.locator("[data-slot=settings-card]");
  }

  test("the Trello card shows the stored record; an edit stores the whole record", async () => {
    const boardId = card().getByLabel("Board ID");
    assert.equal(await boardId.inputValue(), "board-1");
    assert.equal(await card().getByLabel("Token").getAttribute("type"), "password");
    assert.equal(await card().locator("[data-slot=tracker-status]").textContent(), "Not verified");

    await boardId.fill("board-2");
    await until(() => trello.writes.at(-1)?.boardId === "board-2");
    assert.deepEqual(trello.writes.at(-1), { ...TRELLO, boardId: "board-2" });
  });

  test("Test Connection asks the server and shows its answer", async () => {
    app.api.reply("POST", "/api/trello/test-connection", { json: { ok: true, displayName: "QA Board" } });
    await card().getByRole("button", { name: "Test Connection" }).click();
    await card().getByText("Connected to QA Board.").waitFor();
    assert.equal(await card().locator("[data-slot=tracker-status]").textContent(), "Connected");

    const sent = app.api.requests.find((request) => request.method === "POST" && request.path === "/api/trello/test-connection");
    assert.deepEqual(JSON.parse(sent.body), TRELLO);
    assert.equal(sent.headers["content-type"], "application/json");
    assert.equal(sent.headers["x-user-email"], "local-guest");
  });

  test("a refused test shows the server's message, and the select switches trackers", async () => {
    app.api.reply("POST", "/api/trello/test-connection", { json: { ok: false, message: "Invalid Trello credentials." } });
    await card().getByRole("button", { name: "Test Connection" }).click();
    await card().getByText("Invalid Trello credentials.").waitFor();
    assert.equal(await card().locator("[data-slot=tracker-status]").textContent(), "Not connected");

    app.api.reply("GET", "/api/github/settings", { json: { owner: "", repo: "", token: "" } });
    await app.page.getByRole("combobox").click();
    await app.page.getByRole("option", { name: "GitHub Issues" }).click();
    await card().getByText("Import open issues from a GitHub repository into Generate.").waitFor();
    assert.equal(await card().locator("[data-slot=tracker-status]").textContent(), "Not configured");
  });
});
