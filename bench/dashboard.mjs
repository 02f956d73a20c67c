// The dashboard's first frame over 1,000 suites of 20 cases and 500 runs
// (half in progress, half completed), with the stores already loaded: the
// time from a click on the sidebar's Dashboard entry to the end of the first
// frame that shows every widget's figures. The first visit also loads the
// route's code; the median is over the later ones. bench/run.sh runs this
// inside a throwaway desktop.

import { APP_ORIGIN, enterWorkspace, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const CASES = 20;
const RUNS = 500;
const VISITS = Number(process.env.DASHBOARD_VISITS ?? 9);
const BUDGET_MS = 300;

const app = await launchApp();
try {
  await enterWorkspace(app);
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const seeded = await app.driver.executeAsyncScript(function (SUITES, CASES, RUNS) {
    const done = arguments[arguments.length - 1];
    const provider = window.__TEVARION_STORAGE__.provider;
    const results = ["pass", "fail", "blocked", "no_run", "na"];
    const testCase = (n) => ({
      id: `TC-${String(n).padStart(3, "0")}`,
      title: `Checkout accepts a valid card ${n}`,
      objective: "Pay.",
      feature: "Checkout",
      module: "Payments",
      requirementReference: "REQ-12",
      category: "Functional",
      priority: "High",
      severity: "Major",
      preconditions: "",
      testData: "",
      steps: ["Open the cart.", "Pay."],
      expectedResults: "Paid.",
      automationCandidate: true,
      notes: "",
    });
    const suite = (i) => ({
      id: `bench-suite-${i}`,
      featureName: `Checkout ${i}`,
      module: "Payments",
      provider: "anthropic",
      createdAt: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(),
      input: { featureName: `Checkout ${i}`, module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
      testCases: Array.from({ length: CASES }, (_, n) => testCase(n + 1)),
    });
    // Runs over the 50 newest suites, ten each, with a fixed mix of results
    // that changes from run to run, so some cases are flaky.
    const run = (r) => {
      const inProgress = r % 2 === 0;
      const at = new Date(Date.UTC(2026, 1, 1) + r * 60_000).toISOString();
      return {
        id: `bench-run-${r}`,
        suiteId: `bench-suite-${SUITES - 1 - (r % 50)}`,
        name: `Checkout Run ${r + 1}`,
        status: inProgress ? "in_progress" : "completed",
        environment: "QA",
        buildVersion: "",
        browserDevice: "",
        tester: "",
        tags: [],
        notes: "",
        startedAt: at,
        completedAt: inProgress ? null : at,
        results: Object.fromEntries(
          Array.from({ length: CASES - (r % CASES) }, (_, n) => {
            const id = `TC-${String(n + 1).padStart(3, "0")}`;
            return [id, { testCaseId: id, result: results[(Math.floor(r / 50) * 2 + n * 3) % results.length], actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: [], executedAt: at }];
          }),
        ),
        archivedAt: null,
        deletedAt: null,
      };
    };
    const day = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
    localStorage.setItem(
      "tevarion:kanban-board",
      JSON.stringify(Array.from({ length: 60 }, (_, k) => ({ id: `card-${k}`, title: `Task ${k}`, column: ["todo", "in-progress", "done"][k % 3], dueDate: day((k % 9) - 3) }))),
    );
    (async () => {
      for (let i = 0; i < SUITES; i++) await provider.saveTestSuite(suite(i));
      for (let r = 0; r < RUNS; r++) await provider.saveExecutionRun(run(r));
      for (let a = 0; a < 30; a++) await provider.logActivity(`Exported "Checkout ${a}" as CSV`, `bench-suite-${a}`);
      return true;
    })().then(done, (error) => done(String(error)));
  }, SUITES, CASES, RUNS);
  if (seeded !== true) throw new Error(`seeding failed: ${seeded}`);

  // The driver's own text of a page this long takes longer than the page itself.
  const shows = (text) =>
    waitFor(() => app.driver.executeScript((wanted) => document.body.innerText.includes(wanted), text), { timeout: 60_000, what: `"${text}"` });

  // Every store the dashboard reads, loaded by the pages that own them.
  await app.driver.get(`${APP_ORIGIN}/activity`);
  await shows('Exported "Checkout 29" as CSV');
  await app.driver.executeScript(`document.querySelector("nav[aria-label=Workspace] a[href='/executor']").click()`);
  await shows("Checkout Run");

  const visit = () =>
    app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const shown = () =>
        document.querySelectorAll("[data-stat]").length === 4 &&
        document.querySelector("[data-slot=dashboard-flaky-tests]") &&
        document.querySelector("ul[aria-label='Runs in progress']") &&
        document.querySelector("[aria-label='Tasks by column']") &&
        document.querySelector("table[aria-label='Recent test suites'] tbody tr") &&
        document.querySelector("ol[aria-label='Recent activity']");
      const start = performance.now();
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        // The frame that paints the commit, then the task after it.
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
      });
      observer.observe(document.body, { childList: true, subtree: true });
      document.querySelector("nav[aria-label=Workspace] a[href='/']").click();
    });
  const leave = async () => {
    await app.driver.executeScript(`document.querySelector("nav[aria-label=Workspace] a[href='/executor']").click()`);
    await waitFor(() => app.driver.executeScript("return location.pathname.startsWith('/executor') && !document.querySelector('[data-stat]')"), {
      what: "the Executions page",
    });
  };

  const first = await visit();
  const later = [];
  for (let i = 0; i < VISITS; i++) {
    await leave();
    later.push(await visit());
  }
  const sorted = [...later].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[sorted.length >> 1] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  const verdict = (ms) => (ms <= BUDGET_MS ? "ok" : "OVER BUDGET");
  console.log(
    `dashboard first frame, ${SUITES} suites of ${CASES} cases and ${RUNS} runs, stores loaded: ` +
      `median ${median.toFixed(1)} ms over ${VISITS} visits (slowest ${sorted.at(-1).toFixed(1)} ms)   [budget: < ${BUDGET_MS} ms] ${verdict(median)}`,
  );
  console.log(`first visit, the route's code loaded with it: ${first.toFixed(1)} ms   [budget: < ${BUDGET_MS} ms] ${verdict(first)}`);
} finally {
  await app.quit();
}
