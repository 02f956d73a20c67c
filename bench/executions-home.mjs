// The executions home's first useful frame from a fresh page load over 1,000
// suites of 20 cases (17.8 MB of records) and 500 runs: the time from the
// navigation's start to the first frame that shows the home's figures, the
// active run and the recent runs. Beside it: the engine's own load of the
// route (its load event); in the same page, the bare reads the home waits
// for (the suite summaries and the runs) and the read of every suite whole
// that it no longer waits for; and the Docs page, which reads nothing,
// loaded the same way. Its first visit from another page of the running app
// is in bench/dashboard.mjs. bench/run.sh runs this inside a throwaway
// desktop.

import { APP_ORIGIN, enterWorkspace, launchApp } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const CASES = 20;
const RUNS = 500;
const LOADS = Number(process.env.EXECUTIONS_HOME_LOADS ?? 7);
const BUDGET_MS = 150;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const app = await launchApp();
const { driver } = app;
try {
  await enterWorkspace(app);
  await driver.manage().setTimeouts({ script: 600_000 });
  const seeded = await driver.executeAsyncScript(function (SUITES, CASES, RUNS) {
    const done = arguments[arguments.length - 1];
    const provider = window.__TEVARION_STORAGE__.provider;
    const text = (words) => "lorem ipsum dolor sit amet ".repeat(words).trim();
    const caseId = (n) => `TC-${String(n).padStart(3, "0")}`;
    const testCase = (n) => ({
      id: caseId(n),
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
    // Over the 50 newest suites, half in progress, each with results for
    // part of its cases.
    const results = ["pass", "fail", "blocked", "no_run", "na"];
    const run = (r) => {
      const inProgress = r % 2 === 0;
      const at = new Date(Date.now() - (RUNS - r) * 60_000).toISOString();
      return {
        id: `bench-run-${r}`,
        suiteId: `bench-suite-${SUITES - 1 - (r % 50)}`,
        name: `Checkout Run ${r + 1}`,
        status: inProgress ? "in_progress" : "completed",
        environment: "QA",
        buildVersion: "",
        browserDevice: "",
        tester: "Guest",
        tags: [],
        notes: "",
        startedAt: at,
        completedAt: inProgress ? null : at,
        results: Object.fromEntries(
          Array.from({ length: CASES - (r % CASES) }, (_, n) => [
            caseId(n + 1),
            { testCaseId: caseId(n + 1), result: results[(r + n) % results.length], actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: at },
          ]),
        ),
        archivedAt: null,
        deletedAt: null,
      };
    };
    (async () => {
      for (let i = 0; i < SUITES; i++) await provider.saveTestSuite(suite(i));
      for (let r = 0; r < RUNS; r++) await provider.saveExecutionRun(run(r));
      return true;
    })().then(done, (error) => done(String(error)));
  }, SUITES, CASES, RUNS);
  if (seeded !== true) throw new Error(`seeding failed: ${seeded}`);

  // After the driver's load of the page, watches the page's changes until it
  // shows the home (a watch frame by frame would make the engine draw frames
  // it otherwise skips); times count from the navigation's start, to the
  // frame that paints it. `up` is the frame that first shows the page's
  // loading placeholder: the page's code is running and its stores have
  // started to read (null when it was already there at the first look, or
  // when the home came on the page's first pass, with no placeholder before it).
  // `early` says the home itself was already shown then, so the figure is
  // only an upper bound.
  // `wanted` lists the selectors that must all match; `loading`, the page's
  // placeholder.
  const firstFrame = (wanted, loading) =>
    driver.executeAsyncScript(function (wanted, loading) {
      const done = arguments[arguments.length - 1];
      const shown = () => wanted.every((selector) => document.querySelector(selector));
      const placeholder = () => loading !== null && document.querySelector(loading);
      const loaded = performance.getEntriesByType("navigation")[0]?.loadEventEnd ?? NaN;
      const early = Boolean(shown());
      const already = Boolean(placeholder());
      let up = null;
      let asked = false;
      let placeholderFirst = false;
      const painted = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      const finish = () => painted().then((ms) => done({ ms, loaded, early, up: placeholderFirst ? up : null, firstPass: !already && !placeholderFirst }));
      if (early) return finish();
      const observer = new MutationObserver(() => {
        if (!already && !asked && (placeholder() || shown())) {
          asked = true;
          placeholderFirst = !shown();
          void painted().then((at) => (up ??= at));
        }
        if (!shown()) return;
        observer.disconnect();
        clearTimeout(timer);
        // The placeholder's frame may be this one too.
        void finish();
      });
      const timer = setTimeout(() => {
        observer.disconnect();
        done({ error: "the page never showed" });
      }, 60_000);
      observer.observe(document.body, { childList: true, subtree: true });
    }, wanted, loading);
  const HOME = ["ul[aria-label='Execution figures'] li", "[data-slot=active-run]", "[data-slot=recent-run]"];

  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    await driver.get(`${APP_ORIGIN}/executor`);
    const result = await firstFrame(HOME, "[data-slot=executor-loading]");
    if (result.error) throw new Error(result.error);
    loads.push(result);
  }

  // The bare reads in the page that has just loaded, each repeated.
  const reads = await driver.executeAsyncScript(function (LOADS) {
    const done = arguments[arguments.length - 1];
    const provider = window.__TEVARION_STORAGE__.provider;
    const timed = async (read) => {
      const times = [];
      for (let i = 0; i < LOADS; i++) {
        const start = performance.now();
        await read();
        times.push(performance.now() - start);
      }
      times.sort((a, b) => a - b);
      return times[times.length >> 1];
    };
    (async () => ({
      summaries: await timed(() => provider.listTestSuiteSummaries()),
      runSummaries: await timed(() => provider.listExecutionRunSummaries()),
      runs: await timed(() => provider.listExecutionRuns()),
      whole: await timed(() => provider.listTestSuites()),
    }))().then(done, (error) => done({ error: String(error) }));
  }, LOADS);
  if (reads.error) throw new Error(reads.error);

  // The floor: the Docs page, which reads nothing, loaded the same way.
  const docsLoads = [];
  for (let i = 0; i < LOADS; i++) {
    await driver.get(`${APP_ORIGIN}/docs`);
    const result = await firstFrame(["main h1"], null);
    if (result.error) throw new Error(result.error);
    docsLoads.push(result.ms);
  }

  const frame = median(loads.map((load) => load.ms));
  const early = loads.filter((load) => load.early).length;
  const firstPass = loads.filter((load) => load.firstPass && !load.early).length;
  const sinceUp = loads.filter((load) => load.up !== null).map((load) => load.ms - load.up);
  console.log(
    `executions home, first useful frame from a fresh page load, ${SUITES} suites of ${CASES} cases and ${RUNS} runs: ` +
      `median ${frame.toFixed(0)} ms over ${LOADS} loads (slowest ${Math.max(...loads.map((load) => load.ms)).toFixed(0)} ms)` +
      `   [budget: ≤ ${BUDGET_MS} ms] ${frame <= BUDGET_MS ? "ok" : "OVER BUDGET"}` +
      (early > 0 ? `; ${early} of them already shown when first looked at (upper bounds)` : ""),
  );
  if (sinceUp.length > 0) {
    const waited = median(sinceUp);
    console.log(
      `  from the page's loading placeholder (its code running, its stores reading) to that frame: median ${waited.toFixed(0)} ms over ${sinceUp.length} loads` +
        `   [budget: ≤ ${BUDGET_MS} ms] ${waited <= BUDGET_MS ? "ok" : "OVER BUDGET"}`,
    );
  }
  if (firstPass > 0) console.log(`  ${firstPass} of the ${LOADS} loads drew the home on the page's first pass, with no placeholder before it`);
  console.log(
    `  same loads: the route's load event at ${median(loads.map((load) => load.loaded)).toFixed(0)} ms, ` +
      `and from it to the home's frame ${median(loads.map((load) => load.ms - load.loaded)).toFixed(0)} ms; bare reads in the page: ` +
      `suite summaries ${reads.summaries.toFixed(0)} ms, run summaries ${reads.runSummaries.toFixed(0)} ms; ` +
      `no longer waited for: every run whole ${reads.runs.toFixed(0)} ms, every suite whole ${reads.whole.toFixed(0)} ms`,
  );
  console.log(`  beside it, the Docs page (reads nothing) from a fresh page load to its first frame: median ${median(docsLoads).toFixed(0)} ms over ${LOADS} loads`);
} finally {
  await app.quit();
}
