// listTestSuites and the suites store's first load with 1,000 suites of 20
// cases each, in the page, through the page's own storage provider and the
// real SQL bridge; beside them the same rows read through the bridge and
// JSON-parsed with no record checks, for what the checks cost. bench/run.sh
// runs this inside a throwaway desktop.

import { launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const CASES = 20;
const RUNS = Number(process.env.STORAGE_RUNS ?? 7);
const BUDGET_MS = 150;

const app = await launchApp();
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
  const result = await app.driver.executeAsyncScript(function (SUITES, CASES, RUNS) {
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
    (async () => {
      for (let i = 0; i < SUITES; i++) await provider.saveTestSuite(suite(i));
      const bytes = JSON.stringify(suite(0)).length;
      const lists = [];
      const loads = [];
      const raws = [];
      // The rows as listTestSuites reads them, without the record checks.
      const readRaw = async () => {
        const rows = await window.__TEVARION__.invoke("plugin:sql|select", {
          db: "sqlite:tevarion.db",
          query: "SELECT data FROM test_suites WHERE user_email = $1 ORDER BY created_at DESC",
          values: ["local-guest"],
        });
        return rows.map((row) => JSON.parse(row.data)).length;
      };
      let count = 0;
      for (let run = 0; run <= RUNS; run++) {
        let start = performance.now();
        if ((await readRaw()) !== SUITES) throw new Error("the raw read did not give every suite");
        const raw = performance.now() - start;
        start = performance.now();
        count = (await provider.listTestSuites()).length;
        const listed = performance.now() - start;
        start = performance.now();
        await storage.reloadTestSuites();
        const loaded = performance.now() - start;
        if (storage.testSuites().testSuites.length !== SUITES) throw new Error("the store did not load every suite");
        if (run === 0) continue; // warm-up
        lists.push(listed);
        loads.push(loaded);
        raws.push(raw);
      }
      done({ count, bytes, list: median(lists), load: median(loads), raw: median(raws), worst: Math.max(...lists, ...loads) });
    })().catch((error) => done({ error: String(error && error.message ? error.message : error) }));
  }, SUITES, CASES, RUNS);
  if (result.error) throw new Error(result.error);
  if (result.count !== SUITES) throw new Error(`listTestSuites gave ${result.count} suites, not ${SUITES}`);
  const verdict = (ms) => (ms <= BUDGET_MS ? "ok" : "OVER BUDGET");
  console.log(
    `listTestSuites, ${SUITES} suites of ${CASES} cases (${(result.bytes / 1024).toFixed(1)} KiB each): ` +
      `median ${result.list.toFixed(1)} ms   [budget: ≤ ${BUDGET_MS} ms] ${verdict(result.list)}`,
  );
  console.log(
    `suites store first load, same data: median ${result.load.toFixed(1)} ms   [budget: ≤ ${BUDGET_MS} ms] ${verdict(result.load)}` +
      `  (slowest of either ${result.worst.toFixed(1)} ms)`,
  );
  console.log(`the same rows through the bridge and JSON.parse alone, no record checks: median ${result.raw.toFixed(1)} ms`);
} finally {
  await app.quit();
}
