// listTestSuites, the suite summaries the lists read, and the stores' first
// loads with 1,000 suites of 20 cases each, in the page, through the page's
// own storage provider and the real SQL bridge; beside them the same whole
// read with no record checks (what the checks cost), the earlier read of each
// record as a string parsed in the page, a read of the list's plain columns
// alone, the same bytes carried into the page unparsed (a file read through
// the scheme), and SQLite natively reading the same rows from the same file
// (Python's sqlite3 module).
// bench/run.sh runs this inside a throwaway desktop.

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { freshHome, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const CASES = 20;
const RUNS_STORED = 500;
const RUNS = Number(process.env.STORAGE_RUNS ?? 7);
const BUDGET_MS = 150;

const home = freshHome();
const app = await launchApp({ home });
try {
  await waitFor(
    () =>
      app.driver.executeScript(`
        const button = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Launch Workspace"));
        button?.click();
        return Boolean(button);`),
    { what: "the launch screen" },
  );
  await waitFor(() => app.driver.executeScript("return Boolean(window.__TEVARION_STORAGE__)"), {
    what: "the page's storage hook",
  });
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const result = await app.driver.executeAsyncScript(function (SUITES, CASES, RUNS, RUNS_STORED) {
    const done = arguments[arguments.length - 1];
    const storage = window.__TEVARION_STORAGE__;
    const provider = storage.provider;
    const text = (words) => "lorem ipsum dolor sit amet ".repeat(words).trim();
    const testCase = (n) => ({
      id: `TC-${String(n).padStart(3, "0")}`,
      title: `Checkout accepts a valid card ${n}`,
      objective: text(4),
      feature: "Checkout",
      module: "Payments",
      requirementReference: "REQ-12",
      category: "Functional",
      priority: "High",
      severity: "Major",
      preconditions: text(3),
      testData: text(2),
      steps: [text(2), text(2), text(2), text(2)],
      expectedResults: text(4),
      automationCandidate: true,
      notes: "",
    });
    const suite = (i) => ({
      id: `bench-suite-${i}`,
      featureName: `Checkout ${i}`,
      module: "Payments",
      provider: "anthropic",
      createdAt: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
      input: { featureName: `Checkout ${i}`, module: "Payments", userStory: text(6), acceptanceCriteria: text(6), testingCategories: ["Functional"] },
      testCases: Array.from({ length: CASES }, (_, n) => testCase(n + 1)),
    });
    const median = (values) => {
      const sorted = [...values].sort((a, b) => a - b);
      const mid = sorted.length >> 1;
      return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    };
    const run = (i) => ({
      id: `bench-run-${i}`,
      suiteId: `bench-suite-${i % SUITES}`,
      name: `Checkout run ${i}`,
      status: "completed",
      environment: "QA",
      buildVersion: "1.0.0",
      browserDevice: "Chrome",
      tester: "Guest",
      tags: ["smoke"],
      notes: "",
      startedAt: new Date(Date.UTC(2026, 1, 1) + i * 1000).toISOString(),
      completedAt: new Date(Date.UTC(2026, 1, 1) + i * 1000 + 60_000).toISOString(),
      results: Object.fromEntries(
        Array.from({ length: CASES }, (_, n) => {
          const id = `TC-${String(n + 1).padStart(3, "0")}`;
          return [id, { testCaseId: id, result: n % 5 === 0 ? "fail" : "pass", actualResult: text(2), defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: new Date(Date.UTC(2026, 1, 1)).toISOString() }];
        }),
      ),
      archivedAt: null,
      deletedAt: null,
    });
    (async () => {
      for (let i = 0; i < SUITES; i++) await provider.saveTestSuite(suite(i));
      for (let i = 0; i < RUNS_STORED; i++) await provider.saveExecutionRun(run(i));
      const bytes = JSON.stringify(suite(0)).length;
      const lists = [];
      const loads = [];
      const raws = [];
      const invoke = window.__TEVARION__.invoke;
      const QUERY = "SELECT data FROM test_suites WHERE user_email = $1 ORDER BY created_at DESC";
      const db = "sqlite:tevarion.db";
      // The rows as listTestSuites reads them, without the record checks.
      const readRaw = async () =>
        (await invoke("plugin:sql|select", { db, query: QUERY, values: ["local-guest"], jsonColumns: ["data"] })).length;
      // Each record as a string, parsed in the page one by one.
      const readStrings = async () =>
        (await invoke("plugin:sql|select", { db, query: QUERY, values: ["local-guest"] })).map((row) => JSON.parse(row.data)).length;
      const readSummaries = async () =>
        (
          await invoke("plugin:sql|select", {
            db,
            query: "SELECT id, feature_name, module, created_at FROM test_suites WHERE user_email = $1 ORDER BY created_at DESC",
            values: ["local-guest"],
          })
        ).length;
      const strings = [];
      const summaries = [];
      const both = [];
      const summaryLists = [];
      const summaryLoads = [];
      const dashboards = [];
      let count = 0;
      for (let run = 0; run <= RUNS; run++) {
        let start = performance.now();
        if ((await readRaw()) !== SUITES) throw new Error("the raw read did not give every suite");
        const raw = performance.now() - start;
        start = performance.now();
        if ((await readStrings()) !== SUITES) throw new Error("the string read did not give every suite");
        const stringRead = performance.now() - start;
        start = performance.now();
        if ((await readSummaries()) !== SUITES) throw new Error("the summary read did not give every suite");
        const summaryRead = performance.now() - start;
        start = performance.now();
        count = (await provider.listTestSuites()).length;
        const listed = performance.now() - start;
        start = performance.now();
        await storage.loadTestSuites();
        const loaded = performance.now() - start;
        if (storage.testSuites().testSuites.length !== SUITES) throw new Error("the store did not load every suite");
        start = performance.now();
        const summaryCount = (await provider.listTestSuiteSummaries()).length;
        const summaryListed = performance.now() - start;
        if (summaryCount !== SUITES) throw new Error("listTestSuiteSummaries did not give every suite");
        start = performance.now();
        await storage.loadSuiteSummaries();
        const summaryLoaded = performance.now() - start;
        if (storage.suiteSummaries().summaries.length !== SUITES) throw new Error("the summaries store did not load every suite");
        if (run === 0) continue; // warm-up
        lists.push(listed);
        loads.push(loaded);
        summaryLists.push(summaryListed);
        summaryLoads.push(summaryLoaded);
        start = performance.now();
        await Promise.all([provider.listTestSuiteSummaries(), provider.listExecutionRunSummaries()]);
        dashboards.push(performance.now() - start);
        start = performance.now();
        await Promise.all([provider.listTestSuites(), provider.listExecutionRuns()]);
        const bothRead = performance.now() - start;
        raws.push(raw);
        both.push(bothRead);
        strings.push(stringRead);
        summaries.push(summaryRead);
      }
      // The floor under the whole read: the same bytes carried from the host
      // into the page with nothing parsed, as a file's bytes through the scheme.
      const text = new TextEncoder().encode(JSON.stringify(await invoke("plugin:sql|select", { db, query: QUERY, values: ["local-guest"], jsonColumns: ["data"] })));
      const where = { baseDir: "AppData" };
      await invoke("plugin:fs|write_file", text, { headers: { path: "bench-suites.json", options: JSON.stringify(where) } });
      const carried = [];
      for (let run = 0; run <= RUNS; run++) {
        const start = performance.now();
        const bytes = await invoke("plugin:fs|read_file", { path: "bench-suites.json", options: where });
        if (bytes.byteLength !== text.byteLength) throw new Error("the file's bytes did not all arrive");
        if (run > 0) carried.push(performance.now() - start);
      }
      done({
        carried: median(carried),
        carriedBytes: text.byteLength,
        count,
        bytes,
        list: median(lists),
        load: median(loads),
        raw: median(raws),
        strings: median(strings),
        summaries: median(summaries),
        both: median(both),
        worst: Math.max(...lists, ...loads),
        summaryList: median(summaryLists),
        summaryLoad: median(summaryLoads),
        summaryWorst: Math.max(...summaryLists, ...summaryLoads),
        dashboard: median(dashboards),
      });
    })().catch((error) => done({ error: String(error && error.message ? error.message : error) }));
  }, SUITES, CASES, RUNS, RUNS_STORED);
  if (result.error) throw new Error(result.error);
  if (result.count !== SUITES) throw new Error(`listTestSuites gave ${result.count} suites, not ${SUITES}`);
  const verdict = (ms) => (ms <= BUDGET_MS ? "ok" : "OVER BUDGET");
  console.log(
    `listTestSuites, ${SUITES} suites of ${CASES} cases (${(result.bytes / 1024).toFixed(1)} KiB each): ` +
      `median ${result.list.toFixed(1)} ms   [budget: ≤ ${BUDGET_MS} ms] ${verdict(result.list)}`,
  );
  console.log(
    `listTestSuiteSummaries, what the lists read of the same suites: median ${result.summaryList.toFixed(1)} ms   ` +
      `[budget: ≤ ${BUDGET_MS} ms] ${verdict(result.summaryList)}`,
  );
  console.log(
    `suite summaries store first load: median ${result.summaryLoad.toFixed(1)} ms   [budget: ≤ ${BUDGET_MS} ms] ${verdict(result.summaryLoad)}` +
      `  (slowest of either ${result.summaryWorst.toFixed(1)} ms)`,
  );
  console.log(
    `the dashboard's and executions home's data, ${SUITES} suite summaries and ${RUNS_STORED} run summaries read together: median ${result.dashboard.toFixed(1)} ms   ` +
      `[budget: ≤ ${BUDGET_MS} ms to the first useful frame] ${verdict(result.dashboard)}`,
  );
  console.log(
    `whole-suites store first load (pages that read every case of every suite): median ${result.load.toFixed(1)} ms` +
      `  (slowest of it and listTestSuites ${result.worst.toFixed(1)} ms)`,
  );
  console.log(`every suite whole and the ${RUNS_STORED} runs read together, as before: median ${result.both.toFixed(1)} ms`);
  console.log(`the same read with no record checks: median ${result.raw.toFixed(1)} ms`);
  console.log(`the earlier read, each record a string parsed in the page: median ${result.strings.toFixed(1)} ms`);
  console.log(`the list's columns alone (id, name, module, date), no records: median ${result.summaries.toFixed(1)} ms`);
  console.log(
    `the whole read's ${(result.carriedBytes / 1048576).toFixed(1)} MiB carried from the host into the page as bytes, nothing parsed: median ${result.carried.toFixed(1)} ms`,
  );
  const file = join(home.configDir, "tevarion.db");
  const native = execFileSync(
    "python3",
    [
      "-c",
      `import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
times = []
for _ in range(${RUNS}):
    start = time.perf_counter()
    rows = db.execute("SELECT data FROM test_suites WHERE user_email = ? ORDER BY created_at DESC", ("local-guest",)).fetchall()
    times.append((time.perf_counter() - start) * 1000)
times.sort()
print(times[len(times) // 2], len(rows))`,
      file,
    ],
    { encoding: "utf8" },
  )
    .trim()
    .split(" ");
  console.log(`SQLite natively, the same rows from the same file: median ${Number(native[0]).toFixed(1)} ms (${native[1]} rows)`);
} finally {
  await app.quit();
}
