import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, clickButton, enterWorkspace, freshHome, launchApp, saveThroughDialog, screenshot, screenshotDir, sql, store, toasts, waitFor, waitForText, waitForToast } from "./harness.mjs";

const KEY = "sk-ant-e2e-never-in-a-backup";
const SHOT = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 250]);

async function openSettings(app) {
  await app.driver.get(`${APP_ORIGIN}/settings`);
  await enterWorkspace(app);
  await waitForText(app.driver, "Backup & Restore", { timeout: 20_000 });
}

describe("backup, wipe and restore on the desktop", () => {
  const home = freshHome();
  const folder = join(home.root, "home", "Synced Backups");
  const target = join(home.root, "home", "workspace-backup.json");
  const evidenceDir = join(home.dataDir, "evidence", "local-guest");
  // The folder dialog answers with this folder (a hook of test builds).
  home.env.TEVARION_TEST_OPEN_PATH = folder;
  let app;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    app = await launchApp({ home });
    await openSettings(app);
    const time = new Date().toISOString();
    await store(app, "setSettings", {
      activeProvider: "anthropic",
      anthropic: { apiKey: KEY, model: "claude-e2e" },
      openai: { apiKey: "", model: "gpt-4o" },
      gemini: { apiKey: "", model: "gemini-2.0-flash" },
      ollama: { host: "http://127.0.0.1:11434", model: "llama3.1" },
    });
    await store(app, "saveTestSuite", {
      id: "suite-e2e",
      featureName: "Checkout",
      module: "Payments",
      provider: "anthropic",
      createdAt: time,
      input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
      testCases: [],
    });
    await store(app, "saveEvidenceCase", { id: "case-e2e", name: "Login bug", notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null });
    await store(app, "saveEvidenceItem", {
      id: "item-e2e",
      caseId: "case-e2e",
      name: "shot.png",
      kind: "image",
      mimeType: "image/png",
      size: SHOT.length,
      width: null,
      height: null,
      thumbnailDataUrl: null,
      links: [],
      createdAt: time,
    });
    mkdirSync(evidenceDir, { recursive: true });
    writeFileSync(join(evidenceDir, "item-e2e"), SHOT);
  });
  // The credential store outlives this app: later test files must find no key.
  after(async () => {
    try {
      if (app) {
        await store(app, "setSettings", {
          activeProvider: "anthropic",
          anthropic: { apiKey: "", model: "claude-e2e" },
          openai: { apiKey: "", model: "gpt-4o" },
          gemini: { apiKey: "", model: "gemini-2.0-flash" },
          ollama: { host: "http://127.0.0.1:11434", model: "llama3.1" },
        });
      }
    } finally {
      await app?.quit();
    }
  });

  test("a download through the save dialog, Delete Everything, a restore, and an automatic backup that survives a restart", async () => {
    await openSettings(app);
    await clickButton(app, "Download");
    await saveThroughDialog(app, target);
    await waitForToast(app, "Backup downloaded. API keys are not included, so re-enter them after a restore.");
    const text = readFileSync(target, "utf8");
    assert.ok(!text.includes(KEY), "the backup holds the API key");
    const backup = JSON.parse(text);
    // Written in pieces, the text is still exactly the indented JSON.
    assert.equal(text, JSON.stringify(backup, null, 2));
    assert.equal(backup.version, 2);
    assert.deepEqual(backup.testSuites.map((suite) => suite.id), ["suite-e2e"]);
    assert.deepEqual(backup.evidenceFiles, [{ id: "item-e2e", mimeType: "image/png", data: SHOT.toString("base64") }]);

    await clickButton(app, "Delete Everything");
    const box = await waitFor(async () => (await app.driver.findElements(By.css("input[placeholder=DELETE]")))[0], { what: "the DELETE box" });
    await box.sendKeys("DELETE");
    await clickButton(app, "Delete Everything", { scope: "//*[@role='dialog']" });
    await waitForToast(app, "Deleted 1 test suite, 0 execution runs, 1 evidence file, 0 Knowledge Hub articles, and cleared activity.");
    assert.deepEqual(await sql(app, "select", "SELECT id FROM test_suites"), []);
    assert.equal(existsSync(join(evidenceDir, "item-e2e")), false);
    // The key stayed where it was.
    assert.equal(JSON.parse((await sql(app, "select", "SELECT data FROM settings"))[0].data).anthropic.model, "claude-e2e");

    const input = await app.driver.findElement(By.css("input[type=file][aria-label='Backup file']"));
    await input.sendKeys(target);
    await waitForToast(app, "Restored 1 test suite, 0 execution runs, 1 evidence file, 0 Knowledge Hub articles, and");
    assert.deepEqual(readFileSync(join(evidenceDir, "item-e2e")), SHOT);
    assert.deepEqual((await sql(app, "select", "SELECT id FROM test_suites")).map((row) => row.id), ["suite-e2e"]);

    await app.driver.findElement(By.css("[aria-label='Auto Backup']")).click();
    await waitForText(app.driver, folder);
    await clickButton(app, "Back Up Now");
    await waitForToast(app, "Backup saved.");
    const auto = join(folder, "tevarion-auto-backup.json");
    const first = JSON.parse(readFileSync(auto, "utf8"));
    // Staged and renamed into place: nothing is left beside it.
    assert.deepEqual(readdirSync(folder), ["tevarion-auto-backup.json"]);
    assert.deepEqual(first.testSuites.map((suite) => suite.id), ["suite-e2e"]);
    await screenshot(app, join(screenshotDir(), "settings-auto-backup.png"));
    await app.driver.executeScript(() =>
      [...document.querySelectorAll("h2")].find((heading) => heading.textContent === "Backup & Restore").scrollIntoView({ block: "start" }),
    );
    await screenshot(app, join(screenshotDir(), "settings-backup.png"));

    // After a restart the folder is still chosen and still writable.
    await app.quit();
    delete home.env.TEVARION_TEST_OPEN_PATH;
    app = await launchApp({ home });
    await openSettings(app);
    await waitForText(app.driver, folder);
    await clickButton(app, "Back Up Now");
    await waitForToast(app, "Backup saved.");
    assert.notEqual(JSON.parse(readFileSync(auto, "utf8")).exportedAt, first.exportedAt);
  });
  test("a member nested 150,000 levels deep: unknown, it is ignored; inside a record, the restore fails at once and frees the card", async () => {
    await openSettings(app);
    const deep = "[".repeat(150_000) + "]".repeat(150_000);
    const head = '{"version":2,"exportedAt":"2026-02-01T00:00:00.000Z","settings":{},"activityLog":[]';
    const unknown = join(home.root, "home", "deep-unknown.json");
    const inRecord = join(home.root, "home", "deep-record.json");
    writeFileSync(unknown, `${head},"testSuites":[],"fromTheFuture":${deep}}`);
    writeFileSync(inRecord, `${head},"testSuites":[{"id":"deep","extra":${deep}}]}`);
    const input = () => app.driver.findElement(By.css("input[type=file][aria-label='Backup file']"));
    const enabled = async (text) => (await app.driver.findElement(By.xpath(`//button[normalize-space(.)='${text}']`))).isEnabled();

    await (await input()).sendKeys(unknown);
    await waitForToast(app, "Restored 0 test suites");
    await (await input()).sendKeys(inRecord);
    await waitForToast(app, "Couldn't read that backup file.");
    await waitFor(async () => (await enabled("Restore")) && (await enabled("Download")), { what: "Restore and Download enabled again" });
    assert.deepEqual(await sql(app, "select", "SELECT id FROM test_suites WHERE id = 'deep'"), []);
  });
});
