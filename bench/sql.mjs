// 1,000 inserts and a 1,000-row select through the SQL bridge from the page,
// next to the same statements natively on SQLite and through the plug-in
// object in one process (the sql_bench program). bench/run.sh runs this
// inside a throwaway desktop. Prints both ratios and where the select's time
// goes, with the CPU time each thread of the host and the web process spends
// on one call.

import { execFileSync } from "node:child_process";

import { launchApp, waitFor, waitForText } from "../tests/e2e/desktop/harness.mjs";
import { appProcesses, threadTicks, TICKS_PER_SECOND } from "./processes.mjs";

const SQL_BENCH = process.env.SQL_BENCH;
const RUNS = Number(process.env.SQL_RUNS ?? 5);
const ROWS = 1000;
const SELECT_AIM = 5;
// Calls of each kind over which CPU time is split by thread: the kernel
// counts it in ticks of 10 ms.
const CPU_CALLS = Number(process.env.SQL_CPU_CALLS ?? 300);
const DB = "sqlite:bench.db";
const SELECT = "SELECT id, timestamp, data FROM bench WHERE user_email = $1 ORDER BY timestamp DESC";

const native = JSON.parse(execFileSync(SQL_BENCH, [String(RUNS)], { encoding: "utf8" }).trim());
if (native.rows !== ROWS) throw new Error(`sql_bench ran ${native.rows} rows, not ${ROWS}`);

// CPU time of one select, by process and thread, over CPU_CALLS calls made
// one after another; threads under 0.05 ms a call are left out.
async function cpuPerCall(app, args) {
  const pids = appProcesses(app);
  const before = { host: threadTicks(pids.host), web: threadTicks(pids.web) };
  const error = await app.driver.executeAsyncScript(function (calls, args) {
    const done = arguments[arguments.length - 1];
    (async () => {
      for (let i = 0; i < calls; i++) await window.__TEVARION__.invoke("plugin:sql|select", args);
      done(null);
    })().catch((error) => done(String(error && error.message ? error.message : error)));
  }, CPU_CALLS, args);
  if (error) throw new Error(error);
  const perCall = {};
  for (const side of ["host", "web"]) {
    perCall[side] = [...threadTicks(pids[side])]
      .map(([name, ticks]) => [name, ((ticks - (before[side].get(name) ?? 0)) * 1000) / TICKS_PER_SECOND / CPU_CALLS])
      .filter(([, ms]) => ms >= 0.05)
      .sort((a, b) => b[1] - a[1]);
  }
  return perCall;
}

async function pageRun() {
  const app = await launchApp();
  try {
    await waitForText(app.driver, "Tevarion");
    // The launch screen's entrance animations run for seconds: measured
    // while they run, every call waits behind their frames.
    await waitFor(
      () => app.driver.executeScript(() => document.getAnimations().every((animation) => animation.playState !== "running")),
      { timeout: 15_000, interval: 200, what: "the launch screen's animations to end" },
    );
    await app.driver.manage().setTimeouts({ script: 300_000 });
    const result = await app.driver.executeAsyncScript(function (ROWS, RUNS, DB, SELECT) {
      const done = arguments[arguments.length - 1];
      const BATCH = 10;
      const invoke = window.__TEVARION__.invoke;
      // The same statements and rows as bench/sql_bench.cpp.
      const CREATE = "CREATE TABLE IF NOT EXISTS bench (id TEXT PRIMARY KEY, user_email TEXT NOT NULL, " +
        "timestamp TEXT NOT NULL, data TEXT NOT NULL)";
      const INSERT = "INSERT INTO bench (id, user_email, timestamp, data) VALUES ($1, $2, $3, $4)";
      const two = (n) => String(n).padStart(2, "0");
      const rowValues = (i) => {
        const stamp = `2024-01-01T00:${two(Math.floor(i / 60) % 60)}:${two(i % 60)}.${String(i % 1000).padStart(3, "0")}Z`;
        const data = JSON.stringify({
          id: `row-${i}`,
          message: 'Generated test cases for "Checkout" with ' + "x".repeat(200),
          suiteId: `suite-${i % 7}`,
          timestamp: stamp,
        });
        return [`row-${i}`, "bench@example.com", stamp, data];
      };
      const median = (values) => {
        const sorted = [...values].sort((a, b) => a - b);
        const mid = sorted.length >> 1;
        return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
      };
      (async () => {
        await invoke("plugin:sql|load", { db: DB });
        await invoke("plugin:sql|execute", { db: DB, query: CREATE, values: [] });
        const rows = Array.from({ length: ROWS }, (_, i) => rowValues(i));
        let start = performance.now();
        // Each awaited before the next, as the pages' stores do.
        for (const values of rows) await invoke("plugin:sql|execute", { db: DB, query: INSERT, values });
        const insertMs = performance.now() - start;
        // The bridge's own share of one call: a select of one small row.
        // The page's clock ticks in whole milliseconds: time calls in batches.
        for (let i = 0; i < 20; i++) await invoke("plugin:sql|select", { db: DB, query: "SELECT 1 AS one", values: [] });
        const smallStart = performance.now();
        for (let i = 0; i < 200; i++) await invoke("plugin:sql|select", { db: DB, query: "SELECT 1 AS one", values: [] });
        const smallMs = (performance.now() - smallStart) / 200;

        const selects = [];
        const parses = [];
        let count = 0;
        for (let run = 0; run < RUNS + 1; run++) {
          start = performance.now();
          let found;
          for (let batch = 0; batch < BATCH; batch++)
            found = await invoke("plugin:sql|select", { db: DB, query: SELECT, values: ["bench@example.com"] });
          const took = (performance.now() - start) / BATCH;
          count = found.length;
          // The page's share: parsing a reply text of the same size.
          const text = JSON.stringify(found);
          const parseStart = performance.now();
          for (let batch = 0; batch < BATCH; batch++) JSON.parse(text);
          const parseMs = (performance.now() - parseStart) / BATCH;
          if (run === 0) continue; // warm-up
          selects.push(took);
          parses.push(parseMs);
        }
        done({ insertMs, smallMs, selectMs: median(selects), parseMs: median(parses), count });
      })().catch((error) => done({ error: String(error && error.message ? error.message : error) }));
    }, ROWS, RUNS, DB, SELECT);
    if (result.error) throw new Error(result.error);
    if (result.count !== ROWS) throw new Error(`the select gave ${result.count} rows, not ${ROWS}`);
    result.selectCpu = await cpuPerCall(app, { db: DB, query: SELECT, values: ["bench@example.com"] });
    result.smallCpu = await cpuPerCall(app, { db: DB, query: "SELECT 1 AS one", values: [] });
    return result;
  } finally {
    await app.quit();
  }
}

const page = await pageRun();
const ms = (value) => `${value.toFixed(2)} ms`;
const insertRatio = page.insertMs / native.native_insert_ms;
const selectRatio = page.selectMs / native.native_select_ms;
console.log(
  `SQL, ${ROWS} inserts each awaited: page ${ms(page.insertMs)}, native ${ms(native.native_insert_ms)}, ` +
    `ratio ${insertRatio.toFixed(2)}× (in-process plug-in ${ms(native.plugin_insert_ms)})`,
);
console.log(
  `SQL, ${ROWS}-row select: page ${ms(page.selectMs)}, native ${ms(native.native_select_ms)}, ` +
    `ratio ${selectRatio.toFixed(2)}×   [aim: ≤ ${SELECT_AIM}×] ${selectRatio <= SELECT_AIM ? "ok" : "OVER AIM"}`,
);
console.log(
  `  per insert: page ${ms(page.insertMs / ROWS)}, of which a small call's round trip ≈ ${ms(page.smallMs)}; ` +
    `native ${ms(native.native_insert_ms / ROWS)} (mostly the commit's fsync)`,
);
const pluginShare = native.plugin_select_ms - native.native_select_ms;
const bridgeShare = page.selectMs - native.plugin_select_ms;
console.log(
  `  the select's time: SQLite ${ms(native.native_select_ms)}; plug-in (queues, JSON text) ${ms(pluginShare)}; ` +
    `bridge and page ${ms(bridgeShare)}, of which JSON.parse of the reply ≈ ${ms(page.parseMs)}; ` +
    `reply ${(native.reply_bytes / 1024).toFixed(0)} KiB`,
);
// Host threads: main is the main loop, where the reply becomes the engine's
// value; tevarion, the plug-in's threads (SQLite and the JSON text);
// ReceiveQueue, the engine's message channel. Web process: main runs the page.
const threads = (perCall) =>
  ["host", "web"]
    .map((side) => `${side === "host" ? "host" : "web process"} ${perCall[side].map(([name, ms]) => `${name} ${ms.toFixed(2)}`).join(", ")}`)
    .join("; ");
console.log(`  CPU per select, by thread (ms, over ${CPU_CALLS} calls): ${threads(page.selectCpu)}`);
console.log(`  CPU per small call, by thread (ms): ${threads(page.smallCpu)}`);
