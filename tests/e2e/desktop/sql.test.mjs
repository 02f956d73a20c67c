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

  // The whole select crosses as JSON text in pieces, the small ones as values.
  test("a select of megabytes gives the same rows as the same rows fetched a few at a time", async () => {
    const execute = (query) => invoke(app.driver, "plugin:sql|execute", { db: DB, query, values: [] });
    assert.equal((await execute("CREATE TABLE big (id INTEGER PRIMARY KEY, body TEXT, r REAL, b BLOB, none TEXT)")).ok, true);
    // Text with quotes, a backslash, controls, U+2028 and a character outside
    // the BMP; a BLOB or a NULL by turns.
    const filled = await execute(
      "INSERT INTO big (id, body, r, b, none) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) " +
        "SELECT i, printf('%d ünï \"q\" \\ ', i) || char(10, 9, 8232, 128512) || hex(zeroblob(520)), i * 0.25, " +
        "CASE WHEN i % 3 = 0 THEN NULL ELSE randomblob(i % 40) END, NULL FROM c",
    );
    assert.deepEqual(filled, { ok: true, value: [5000, 5000] });

    const compared = await app.driver.executeAsyncScript(function (DB) {
      const done = arguments[arguments.length - 1];
      const select = (query) => window.__TEVARION__.invoke("plugin:sql|select", { db: DB, query, values: [] });
      (async () => {
        const whole = await select("SELECT id, body, r, b, none FROM big ORDER BY id");
        const pieces = [];
        for (let from = 0; from < 5000; from += 20)
          pieces.push(...(await select(`SELECT id, body, r, b, none FROM big ORDER BY id LIMIT 20 OFFSET ${from}`)));
        // One row whose JSON column holds the megabytes in an array inside
        // an object, beside the same column read as a string and parsed here.
        const record = "SELECT 'all' AS id, json_object('name', 'big', 'rows', " +
          "(SELECT json_group_array(json_object('id', id, 'body', body)) FROM big), 'after', json_array(1, 2)) AS data";
        const [asValue] = await window.__TEVARION__.invoke("plugin:sql|select", { db: DB, query: record, values: [], jsonColumns: ["data"] });
        const [asText] = await select(record);
        // A fault in a late row fails the whole select, although its first
        // rows have long crossed.
        const late = await window.__TEVARION__.invoke("plugin:sql|select", {
          db: DB, query: "SELECT id, body, CASE WHEN id = 4990 THEN '[}' ELSE '{}' END AS j FROM big ORDER BY id",
          values: [], jsonColumns: ["j"],
        }).then(() => "resolved", (error) => error.message);
        done({
          late,
          record: JSON.stringify(asValue) === JSON.stringify({ id: "all", data: JSON.parse(asText.data) }),
          recordRows: asValue.data.rows.length,
          same: JSON.stringify(whole) === JSON.stringify(pieces),
          rows: whole.length,
          bytes: JSON.stringify(whole).length,
          third: whole[2],
          fourth: { id: whole[3].id, r: whole[3].r, b: whole[3].b.length, none: whole[3].none },
        });
      })().catch((error) => done({ error: String(error && error.message ? error.message : error) }));
    }, DB);
    assert.equal(compared.error, undefined);
    assert.equal(compared.rows, 5000);
    assert.ok(compared.bytes > 5_000_000, `only ${compared.bytes} bytes of rows`);
    assert.equal(compared.same, true);
    assert.equal(compared.record, true);
    assert.equal(compared.recordRows, 5000);
    assert.equal(compared.late, "Couldn't read column j as JSON: it does not hold one JSON object or array");
    assert.deepEqual(compared.third, {
      id: 3,
      body: `3 ünï "q" \\ \n\t\u2028😀${"0".repeat(1040)}`,
      r: 0.75,
      b: null,
      none: null,
    });
    assert.deepEqual(compared.fourth, { id: 4, r: 1, b: 4, none: null });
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
