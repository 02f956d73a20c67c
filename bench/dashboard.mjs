// The dashboard's first frame over 1,000 suites of 20 cases and 500 runs
// (half in progress, half completed): the time from a click on the sidebar's
// Dashboard entry to the end of the first frame that shows every widget's
// figures. Measured three ways: on a first visit right after a fresh page
// load, when no store has read anything yet (the stores' reads, and the
// route's code, count); on a first visit a second after it, when the page
// has read the shared stores in the background meanwhile (the route's code
// counts); and on later visits (the median of those). Beside it the Suites
// page's first visits over the same records, to its list of suites, the
// executions home's, to its figures, active run and recent runs, and the
// Docs page's, which reads nothing: the share of the router and the engine.
// bench/run.sh runs this inside a throwaway desktop.

import { setTimeout as delay } from "node:timers/promises";
import { APP_ORIGIN, enterWorkspace, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";

const SUITES = 1000;
const CASES = 20;
const RUNS = 500;
const VISITS = Number(process.env.DASHBOARD_VISITS ?? 9);
const COLD_VISITS = Number(process.env.DASHBOARD_COLD_VISITS ?? 5);
const BUDGET_MS = 300;
// A first visit reads the stores: its figures are the page's first useful frame.
const FIRST_VISIT_BUDGET_MS = 150;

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

  // The time from a click on the sidebar's entry for `path` to the frame
  // after the one where `shown` first holds, and to the page's first call on
  // storage (null when it made none): what comes before it is the route's
  // own code and first render, not its reads.
  // The check is defined through the driver: the page's script policy refuses `new Function`.
  const visitTimes = async (path, shown) => {
    await app.driver.executeScript(`window.__benchShown = function () { return Boolean(${shown}); };`);
    return app.driver.executeAsyncScript(
      function (path) {
        const done = arguments[arguments.length - 1];
        const holds = window.__benchShown;
        const provider = window.__TEVARION_STORAGE__.provider;
        let firstRead = null;
        const own = Object.getOwnPropertyNames(Object.getPrototypeOf(provider)).filter(
          (name) => name !== "constructor" && typeof provider[name] === "function",
        );
        for (const name of own) {
          const method = provider[name].bind(provider);
          provider[name] = (...args) => {
            firstRead ??= performance.now() - start;
            return method(...args);
          };
        }
        const start = performance.now();
        const observer = new MutationObserver(() => {
          if (!holds()) return;
          observer.disconnect();
          // The frame that paints the commit, then the task after it.
          requestAnimationFrame(() =>
            setTimeout(() => {
              for (const name of own) delete provider[name];
              done({ ms: performance.now() - start, firstRead });
            }, 0),
          );
        });
        observer.observe(document.body, { childList: true, subtree: true });
        document.querySelector(`nav[aria-label=Workspace] a[href='${path}'], [aria-label=General] a[href='${path}']`).click();
      },
      path,
    );
  };
  const visit = async (path, shown) => (await visitTimes(path, shown)).ms;
  const DASHBOARD_SHOWN = `document.querySelectorAll("[data-stat]").length === 4 &&
    document.querySelector("[data-slot=dashboard-flaky-tests]") &&
    document.querySelector("ul[aria-label='Runs in progress']") &&
    document.querySelector("[aria-label='Tasks by column']") &&
    document.querySelector("table[aria-label='Recent test suites'] tbody tr") &&
    document.querySelector("ol[aria-label='Recent activity']")`;
  const SUITES_SHOWN = `document.querySelector("ul[aria-label='Test suites'] li[data-suite-id]")`;
  const EXECUTIONS_SHOWN = `document.querySelector("ul[aria-label='Execution figures'] li") &&
    document.querySelector("[data-slot=active-run]") &&
    document.querySelector("[data-slot=recent-run]")`;

  // A fresh page load of a page that reads neither suites nor runs, with the
  // database open. Left `settled` for a second, the page is at rest and has
  // read the stores the main pages share, as it has once the user has been
  // on it for a moment; otherwise the next visit starts with every store
  // unread.
  const freshToolbox = async (settled) => {
    await app.driver.get(`${APP_ORIGIN}/tools`);
    await enterWorkspace(app);
    await waitFor(() => app.driver.executeScript("return Boolean(document.querySelector('nav[aria-label=Workspace] a[href=\\'/\\']'))"), {
      what: "the sidebar",
    });
    await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      window.__TEVARION_STORAGE__.provider.isMigrated().then(() => done(), () => done());
    });
    if (settled) await delay(1000);
  };
  const firstVisits = async (path, shown, settled = false) => {
    const times = [];
    const routes = [];
    for (let i = 0; i < COLD_VISITS; i++) {
      await freshToolbox(settled);
      const { ms, firstRead } = await visitTimes(path, shown);
      times.push(ms);
      if (firstRead !== null) routes.push(firstRead);
    }
    return Object.assign(times, { routes });
  };
  const median = (times) => {
    const sorted = [...times].sort((a, b) => a - b);
    return sorted.length % 2 ? sorted[sorted.length >> 1] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  };
  const verdict = (ms, budget) => (ms <= budget ? "ok" : "OVER BUDGET");
  const line = (label, times, budget) => {
    const m = median(times);
    const route = times.routes?.length ? `; of it, before the page's first read: median ${median(times.routes).toFixed(1)} ms` : "";
    console.log(
      `${label}: median ${m.toFixed(1)} ms over ${times.length} (slowest ${Math.max(...times).toFixed(1)} ms)${route}   [budget: < ${budget} ms] ${verdict(m, budget)}`,
    );
  };

  const coldDashboard = await firstVisits("/", DASHBOARD_SHOWN);
  const coldSuites = await firstVisits("/suites", SUITES_SHOWN);
  const settledDashboard = await firstVisits("/", DASHBOARD_SHOWN, true);
  const settledSuites = await firstVisits("/suites", SUITES_SHOWN, true);
  const coldExecutions = await firstVisits("/executor", EXECUTIONS_SHOWN);
  const settledExecutions = await firstVisits("/executor", EXECUTIONS_SHOWN, true);
  // The floor under both: a first visit to a page that reads nothing and
  // draws a little text, the router's and the engine's own share.
  const docsVisits = await firstVisits("/docs", `location.pathname.startsWith("/docs") && document.querySelector("main h1")`, true);

  // Every store the dashboard reads, loaded by the pages that own them.
  await app.driver.get(`${APP_ORIGIN}/activity`);
  await enterWorkspace(app);
  await shows('Exported "Checkout 29" as CSV');
  await app.driver.executeScript(`document.querySelector("nav[aria-label=Workspace] a[href='/executor']").click()`);
  await shows("Checkout Run");
  await app.driver.executeScript(`document.querySelector("nav[aria-label=Workspace] a[href='/suites']").click()`);
  await shows("Checkout 999");

  const leave = async () => {
    await app.driver.executeScript(`document.querySelector("nav[aria-label=Workspace] a[href='/executor']").click()`);
    await waitFor(() => app.driver.executeScript("return location.pathname.startsWith('/executor') && !document.querySelector('[data-stat]')"), {
      what: "the Executions page",
    });
  };

  const later = [];
  for (let i = 0; i < VISITS; i++) {
    await leave();
    later.push(await visit("/", DASHBOARD_SHOWN));
  }
  const scale = `${SUITES} suites of ${CASES} cases and ${RUNS} runs`;
  line(`dashboard first frame, ${scale}, first visit right after a fresh page load (stores unread)`, coldDashboard, FIRST_VISIT_BUDGET_MS);
  line(`dashboard first frame, ${scale}, first visit a second after a fresh page load (shared stores read meanwhile)`, settledDashboard, FIRST_VISIT_BUDGET_MS);
  line(`dashboard first frame, ${scale}, later visits`, later, BUDGET_MS);
  line(`Suites page, first visit right after a fresh page load, to its list of ${SUITES} suites`, coldSuites, FIRST_VISIT_BUDGET_MS);
  line(`Suites page, first visit a second after a fresh page load (shared stores read meanwhile)`, settledSuites, FIRST_VISIT_BUDGET_MS);
  line(`executions home, first visit right after a fresh page load`, coldExecutions, FIRST_VISIT_BUDGET_MS);
  line(`executions home, first visit a second after a fresh page load (shared stores read meanwhile)`, settledExecutions, FIRST_VISIT_BUDGET_MS);
  const docs = median(docsVisits);
  console.log(`  beside them, the Docs page's first visit a second after a fresh page load (reads nothing): median ${docs.toFixed(1)} ms over ${docsVisits.length}`);
} finally {
  await app.quit();
}
