import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { enterWorkspace, freshHome, invoke, launchApp, waitFor } from "./harness.mjs";

// sql.js comes with the web package's dev dependencies.
const webRoot = join(dirname(fileURLToPath(import.meta.url)), "../../../web");
const requireFromWeb = createRequire(join(webRoot, "package.json"));
const initSqlJs = requireFromWeb("sql.js");
const wasmBinary = readFileSync(requireFromWeb.resolve("sql.js/dist/sql-wasm.wasm"));

// The tables the pages create, from the file they build their schema from.
const TABLES = JSON.parse(readFileSync(join(webRoot, "lib/storage/schema.json"), "utf8")).tables.map((table) => table.name);
const OPENAI_KEY = "sk-e2e-openai-7f3a9c";
const GITHUB_TOKEN = "ghp_e2e_token_51d2";

// Into the shell (through the launch screen on a first start), whose mount
// opens the database and hands the page's storage to the driver.
// Runs `body` (a function of the page's provider) in the page and gives its result.
async function inPage(app, body, ...args) {
  const result = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const provider = window.__TEVARION_STORAGE__.provider;
     (${body})(provider, ...Array.prototype.slice.call(arguments, 0, -1)).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, message: String(error && error.message) }),
     );`,
    ...args,
  );
  assert.ok(result.ok, `in the page: ${result.message}`);
  return result.value;
}

// The database as SQLite would read it: the host keeps it in WAL mode and
// need not checkpoint before it exits, so the committed frames of the -wal
// file are laid over the main file's pages (newest frame of a page wins).
function readDatabase(path) {
  const main = readFileSync(path);
  const wal = existsSync(`${path}-wal`) ? readFileSync(`${path}-wal`) : Buffer.alloc(0);
  let pages = new Map();
  let pageSize = main.length >= 100 ? main.readUInt16BE(16) || 65536 : 4096;
  let size = Math.floor(main.length / pageSize);
  if (wal.length >= 32) {
    pageSize = wal.readUInt32BE(8);
    const salts = wal.subarray(16, 24);
    const pending = new Map();
    for (let at = 32; at + 24 + pageSize <= wal.length; at += 24 + pageSize) {
      if (!wal.subarray(at + 8, at + 16).equals(salts)) break;
      pending.set(wal.readUInt32BE(at), wal.subarray(at + 24, at + 24 + pageSize));
      const commitSize = wal.readUInt32BE(at + 4);
      if (commitSize > 0) {
        pages = new Map([...pages, ...pending]);
        pending.clear();
        size = commitSize;
      }
    }
  }
  const image = Buffer.alloc(size * pageSize);
  main.copy(image, 0, 0, Math.min(main.length, image.length));
  for (const [page, bytes] of pages) if (page <= size) bytes.copy(image, (page - 1) * pageSize);
  // Read as a plain rollback-journal database.
  image[18] = 1;
  image[19] = 1;
  return image;
}

function databaseFiles(home) {
  return ["tevarion.db", "tevarion.db-wal", "tevarion.db-journal"]
    .map((name) => join(home.configDir, name))
    .filter((path) => existsSync(path));
}

function assertNoSecretOnDisk(home) {
  for (const path of databaseFiles(home)) {
    const bytes = readFileSync(path);
    for (const secret of [OPENAI_KEY, GITHUB_TOKEN]) assert.equal(bytes.includes(secret), false, `${secret} found in ${path}`);
  }
}

describe("storage on the desktop", () => {
  const home = freshHome();
  let app;
  before(async () => {
    app = await launchApp({ home });
    await enterWorkspace(app);
  });
  after(() => app?.quit());

  test("writes go to the database in the config folder, keys only to the credential store", async () => {
    await inPage(
      app,
      async (provider, openaiKey, githubToken) => {
        const settings = await provider.getSettings();
        await provider.setSettings({ ...settings, activeProvider: "openai", openai: { ...settings.openai, apiKey: openaiKey } });
        await provider.setGithubSettings({ owner: "qa", repo: "app", token: githubToken });
        await provider.saveTestSuite({
          id: "e2e-suite",
          featureName: "Checkout",
          module: "Payments",
          provider: "openai",
          createdAt: "2026-01-01T10:00:00.000Z",
          input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: [] },
          testCases: [{ id: "TC-001", title: "Pay [by card]" }],
        });
        await provider.logActivity('Generated "Checkout"', "e2e-suite");
      },
      OPENAI_KEY,
      GITHUB_TOKEN,
    );
    assert.ok(existsSync(join(home.configDir, "tevarion.db")), `no database under ${home.configDir}`);
    assertNoSecretOnDisk(home);

    assert.deepEqual(await invoke(app.driver, "credential_read", { entry: "local-guest/settings/openai.apiKey" }), {
      ok: true,
      value: OPENAI_KEY,
    });
    assert.deepEqual(await invoke(app.driver, "credential_read", { entry: "local-guest/github/token" }), {
      ok: true,
      value: GITHUB_TOKEN,
    });
    const back = await inPage(app, async (provider) => ({
      settings: await provider.getSettings(),
      github: await provider.getGithubSettings(),
      suites: (await provider.listTestSuites()).map((suite) => suite.id),
      // Made by the host's own SQLite: nested JSON must come out as JSON.
      summaries: await provider.listTestSuiteSummaries(),
    }));
    assert.equal(back.settings.openai.apiKey, OPENAI_KEY);
    assert.deepEqual(back.github, { owner: "qa", repo: "app", token: GITHUB_TOKEN });
    assert.deepEqual(back.suites, ["e2e-suite"]);
    assert.deepEqual(
      back.summaries.map((summary) => [summary.id, summary.featureName, summary.analyzed, summary.testCases.length]),
      [["e2e-suite", "Checkout", false, 1]],
    );
  });

  test("after the app closes the files hold the ten tables and the rows, with no key in them", async () => {
    await app.quit();
    assertNoSecretOnDisk(home);
    const SQL = await initSqlJs({ wasmBinary });
    const db = new SQL.Database(readDatabase(join(home.configDir, "tevarion.db")));
    try {
      const rows = (query) => {
        const [result] = db.exec(query);
        return result ? result.values : [];
      };
      assert.deepEqual(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid").flat(), TABLES);
      const [[userEmail, featureName, module, data]] = rows("SELECT user_email, feature_name, module, data FROM test_suites");
      assert.deepEqual([userEmail, featureName, module, JSON.parse(data).id], ["local-guest", "Checkout", "Payments", "e2e-suite"]);
      // The host's SQLite writes the summary as nested JSON, not as quoted text.
      assert.deepEqual(JSON.parse(rows("SELECT summary FROM test_suites")[0][0]).testCases, [["TC-001", "Pay [by card]"]]);
      const settings = JSON.parse(rows("SELECT data FROM settings WHERE user_email = 'local-guest'")[0][0]);
      assert.equal(settings.activeProvider, "openai");
      assert.equal(settings.openai.apiKey, "");
      const github = JSON.parse(rows("SELECT data FROM integration_settings WHERE provider = 'github'")[0][0]);
      assert.deepEqual(github, { owner: "qa", repo: "app", token: "" });
      assert.deepEqual(rows("SELECT value FROM app_meta WHERE key = 'local_storage_migrated'"), [["true"]]);
    } finally {
      db.close();
    }
  });

  test("a restart reads the settings back whole", async () => {
    app = await launchApp({ home });
    await enterWorkspace(app);
    const settings = await inPage(app, (provider) => provider.getSettings());
    assert.equal(settings.openai.apiKey, OPENAI_KEY);
    assert.equal(settings.activeProvider, "openai");
  });

  test("a run's summary follows its record whoever writes it, and a file whose summary went stale is put right at its next open", async () => {
    const DB = "sqlite:tevarion.db";
    const sql = async (query, values = []) => {
      const done = await invoke(app.driver, "plugin:sql|execute", { db: DB, query, values });
      assert.ok(done.ok, `${query}: ${done.message}`);
    };
    const run = (result) => ({
      id: "run-e2e", suiteId: "suite-e2e", name: "Checkout Run 1", status: "in_progress", environment: "QA", buildVersion: "",
      browserDevice: "", tester: "Guest", tags: [], notes: "", startedAt: "2026-01-01T10:00:00.000Z", completedAt: null, archivedAt: null, deletedAt: null,
      results: { "TC-001": { testCaseId: "TC-001", result, actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: null } },
    });
    const counted = async () =>
      (await inPage(app, (provider) => provider.listExecutionRunSummaries())).find((summary) => summary.id === "run-e2e").results["TC-001"].result;

    await inPage(app, (provider, value) => provider.saveExecutionRun(value), run("pass"));
    assert.equal(await counted(), "pass");
    // Another writer changes the record alone.
    await sql("UPDATE execution_runs SET data = $1 WHERE id = 'run-e2e'", [JSON.stringify(run("fail"))]);
    assert.equal(await counted(), "fail");

    // A file of the previous version: no trigger, and a summary gone stale.
    await app.driver.navigate().refresh();
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_STORAGE__)), { what: "the page's storage" });
    await sql("DROP TRIGGER execution_runs_summary_follows_data");
    await sql("UPDATE app_meta SET value = 'previous' WHERE key = 'schema_fingerprint'");
    await sql("UPDATE execution_runs SET data = $1 WHERE id = 'run-e2e'", [JSON.stringify(run("blocked"))]);
    await app.driver.navigate().refresh();
    await waitFor(() => app.driver.executeScript(() => Boolean(window.__TEVARION_STORAGE__)), { what: "the page's storage" });
    assert.equal(await counted(), "blocked");
    const triggers = await invoke(app.driver, "plugin:sql|select", { db: DB, query: "SELECT name FROM sqlite_master WHERE type = 'trigger'", values: [] });
    assert.deepEqual(triggers.value, [{ name: "execution_runs_summary_follows_data" }]);
  });
});
