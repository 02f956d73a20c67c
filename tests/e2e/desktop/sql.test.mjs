import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { freshHome, invoke, launchApp, waitForText } from "./harness.mjs";

const DB = "sqlite:tevarion.db";

describe("the SQL bridge", () => {
  const home = freshHome();
  let app;
  before(async () => {
    app = await launchApp({ home });
    await waitForText(app.driver, "Tevarion");
  });
  after(() => app?.quit());

  test("opens the database in the app's config folder and runs statements with bound values", async () => {
    assert.deepEqual(await invoke(app.driver, "plugin:sql|load", { db: DB }), { ok: true, value: DB });
    assert.ok(existsSync(join(home.configDir, "tevarion.db")), `no database under ${home.configDir}`);

    const execute = (query, values = []) => invoke(app.driver, "plugin:sql|execute", { db: DB, query, values });
    const select = (query, values = []) => invoke(app.driver, "plugin:sql|select", { db: DB, query, values });

    assert.deepEqual(
      await execute("CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY, body TEXT, n INTEGER, r REAL, b BLOB)"),
      { ok: true, value: [0, 0] },
    );
    assert.deepEqual(
      await execute("INSERT INTO notes (id, body, n, r, b) VALUES ($1, $2, $3, $4, x'00ff')", ["a", "ünï \"q\"", 7, 1.5]),
      { ok: true, value: [1, 1] },
    );
    assert.deepEqual(
      await execute(
        "INSERT INTO notes (id, body) VALUES ($1, $2) ON CONFLICT(id) DO UPDATE SET body = excluded.body",
        ["a", "changed"],
      ),
      { ok: true, value: [1, 1] },
    );
    assert.deepEqual(await select("SELECT id, body, n, r, b, NULL AS none FROM notes WHERE id = $1", ["a"]), {
      ok: true,
      value: [{ id: "a", body: "changed", n: 7, r: 1.5, b: [0, 255], none: null }],
    });
  });

  test("rejects with SQLite's own text and for a database that was never loaded", async () => {
    assert.deepEqual(await invoke(app.driver, "plugin:sql|select", { db: DB, query: "SELEC 1", values: [] }), {
      ok: false,
      name: "Error",
      message: 'error returned from database: (code: 1) near "SELEC": syntax error',
    });
    assert.deepEqual(await invoke(app.driver, "plugin:sql|load", { db: "sqlite:../outside.db" }), {
      ok: false,
      name: "Error",
      message:
        'Invalid database connection string "sqlite:../outside.db": expected "sqlite:" followed by the name of a .db file in the app\'s config folder',
    });
    assert.deepEqual(await invoke(app.driver, "plugin:sql|select", { db: "sqlite:other.db", query: "SELECT 1", values: [] }), {
      ok: false,
      name: "Error",
      message: "database sqlite:other.db not loaded",
    });
  });

  test("refuses statements that reach past the database file", async () => {
    const outside = join(home.root, "outside.db");
    for (const [query, reason] of [
      [`ATTACH DATABASE '${outside}' AS other`, "attaching another database file is not allowed"],
      [`VACUUM INTO '${outside}'`, "VACUUM is not allowed"],
      ["PRAGMA journal_mode=OFF", "setting PRAGMA journal_mode is not allowed"],
    ]) {
      assert.deepEqual(await invoke(app.driver, "plugin:sql|execute", { db: DB, query, values: [] }), {
        ok: false,
        name: "Error",
        message: `Couldn't run the statement: ${reason}`,
      });
    }
    assert.equal(existsSync(outside), false, `${outside} was made`);
  });

  test("keeps the rows across a restart", async () => {
    await app.quit();
    app = await launchApp({ home });
    assert.deepEqual(await invoke(app.driver, "plugin:sql|load", { db: DB }), { ok: true, value: DB });
    assert.deepEqual(await invoke(app.driver, "plugin:sql|select", { db: DB, query: "SELECT id, body FROM notes", values: [] }), {
      ok: true,
      value: [{ id: "a", body: "changed" }],
    });
  });
});
