// A suite of 10,000 cases opened on Suites and on the test plan page, then
// searched, sorted and drag-reordered there, with the longest gap between two
// frames of the page meanwhile (a stalled page thread shows as a long gap);
// and a 500-case suite scrolled on Suites, counting dropped frames. Beside
// them the bare engine's frame gaps over an empty scroll of the same page, so
// the figures read against what the engine itself does here. bench/run.sh
// runs this inside a throwaway desktop.

import { APP_ORIGIN, enterWorkspace, launchApp, waitFor } from "../tests/e2e/desktop/harness.mjs";
import { timedInPage as timeInPage } from "./frame-watch.mjs";

const LARGE = 10_000;
const SCROLLED = 500;
const OPEN_BUDGET_MS = 500;
const STALL_BUDGET_MS = 100;
const DROPPED_MS = 25;
const FRESH_LOADS = 5;

const app = await launchApp();
const { driver } = app;

// Runs `act` in the page with a frame watch on, then waits for `ready` to
// hold on a painted frame; gives the time from the act and the longest gap.
// When it never holds, the failure says what the page showed instead.
const timedInPage = async (act, ready) => {
  const result = await timeInPage(driver, act, ready, { limitMs: 120_000 });
  if (!result.error) return result;
  const seen = await driver.executeScript(() => ({
    url: location.href,
    search: [...document.querySelectorAll('input[aria-label="Search test cases"]')].map((input) => input.value),
    planRows: document.querySelectorAll('tr[id^="test-case-row-"]').length,
    suiteRows: document.querySelectorAll("tr[data-test-case-id]").length,
    busy: document.querySelectorAll("[aria-busy=true]").length,
    text: document.querySelector("main")?.innerText.slice(0, 120),
  }));
  return { ...result, error: `${result.error}; the page shows ${JSON.stringify(seen)}` };
};

function report(label, result, budget) {
  if (result.error) throw new Error(`${label}: ${result.error}`);
  const stall = result.worst <= STALL_BUDGET_MS ? "ok" : "OVER BUDGET";
  const open = budget === undefined ? "" : `   [budget: ≤ ${budget} ms] ${result.ms <= budget ? "ok" : "OVER BUDGET"}`;
  console.log(
    `${label}: ${result.ms.toFixed(0)} ms${open}; longest frame gap ${result.worst.toFixed(0)} ms   [budget: ≤ ${STALL_BUDGET_MS} ms] ${stall}`,
  );
}

const setSearch = (text) => `
  const input = document.querySelector('input[aria-label="Search test cases"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, ${JSON.stringify(text)});
  input.dispatchEvent(new Event("input", { bubbles: true }));`;

// Scrolls the page (its box in the shell, else the document) down 40 px a
// frame for `frames` frames; counts frames that came later than 1.5 display
// frames (60 Hz) after the one before.
function scrollFrames(frames) {
  return driver.executeAsyncScript(function (frames, DROPPED_MS) {
    const done = arguments[arguments.length - 1];
    const box = document.querySelector("[data-scroll-box]") ?? document.scrollingElement;
    box.scrollTo(0, 0);
    const gaps = [];
    let last = 0;
    let left = frames;
    const step = (now) => {
      if (last) gaps.push(now - last);
      last = now;
      if (left-- === 0) {
        const sorted = [...gaps].sort((a, b) => a - b);
        const usual = sorted[sorted.length >> 1];
        done({ dropped: gaps.filter((gap) => gap > DROPPED_MS).length, worst: sorted.at(-1), usual, frames: gaps.length });
        return;
      }
      box.scrollBy(0, 40);
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, frames, DROPPED_MS);
}

try {
  await enterWorkspace(app);
  await driver.manage().setTimeouts({ script: 600_000 });
  const seeded = await driver.executeAsyncScript(function (LARGE, SCROLLED) {
    const done = arguments[arguments.length - 1];
    const storage = window.__TEVARION_STORAGE__;
    const categories = ["Functional", "Negative", "Boundary", "Security", "UI"];
    const severities = ["Critical", "Major", "Minor", "Trivial"];
    const priorities = ["High", "Medium", "Low"];
    const testCase = (n) => ({
      id: `TC-${String(n).padStart(3, "0")}`,
      title: `Checkout accepts a valid card ${n}`,
      objective: "Check that a valid card is accepted",
      feature: "Checkout",
      module: "Payments",
      requirementReference: `REQ-${n % 40}`,
      category: categories[n % categories.length],
      priority: priorities[n % priorities.length],
      severity: severities[n % severities.length],
      preconditions: "A cart with one item",
      testData: "Card 4242 4242 4242 4242",
      steps: ["Open the cart", "Pay with the card", "Confirm"],
      expectedResults: "The order is placed",
      automationCandidate: n % 2 === 0,
      notes: "",
    });
    const suite = (id, name, count, at) => ({
      id,
      featureName: name,
      module: "Payments",
      provider: "anthropic",
      createdAt: at,
      input: { featureName: name, module: "Payments", userStory: "As a buyer I pay", acceptanceCriteria: "Cards are accepted", testingCategories: categories },
      testCases: Array.from({ length: count }, (_, n) => testCase(n + 1)),
    });
    (async () => {
      await storage.provider.saveTestSuite(suite("bench-large", "Large checkout", LARGE, "2026-01-02T00:00:00.000Z"));
      await storage.provider.saveTestSuite(suite("bench-scrolled", "Scrolled checkout", SCROLLED, "2026-01-01T00:00:00.000Z"));
      done(true);
    })().catch((error) => done({ error: String(error) }));
  }, LARGE, SCROLLED);
  if (seeded !== true) throw new Error(seeded.error);

  const go = async (path) => {
    await driver.get(`${APP_ORIGIN}${path}`);
    await enterWorkspace(app);
  };
  const openOnSuites = async (id) => {
    await go("/suites");
    await waitFor(() => driver.executeScript(`return Boolean(document.querySelector('li[data-suite-id="${id}"]'))`), {
      timeout: 60_000,
      what: `the suite ${id} in the list`,
    });
    return timedInPage(`document.querySelector('li[data-suite-id="${id}"]').click()`, `document.querySelector('tr[data-test-case-id="TC-001"]') !== null`);
  };

  report(`Suites, opening a ${LARGE.toLocaleString("en")}-case suite`, await openOnSuites("bench-large"), OPEN_BUDGET_MS);
  const rows = await driver.executeScript("return document.querySelectorAll('tr[data-test-case-id]').length");
  console.log(`  rows drawn: ${rows} of ${LARGE}; DOM nodes: ${await driver.executeScript("return document.getElementsByTagName('*').length")}`);
  report(
    "Suites, search for one case",
    await timedInPage(setSearch(`valid card ${LARGE - 1}`), `document.querySelectorAll('tr[data-test-case-id]').length === 1`),
  );
  report("Suites, clearing the search", await timedInPage(setSearch(""), `document.querySelectorAll('tr[data-test-case-id]').length > 1`));
  report(
    "Suites, drag the first case onto the third",
    await timedInPage(
      `const handle = document.querySelector('tr[data-test-case-id="TC-001"] [data-slot=drag-handle]');
       const target = document.querySelectorAll('tr[data-test-case-id]')[2];
       const transfer = new DataTransfer();
       handle.dispatchEvent(new DragEvent("dragstart", { bubbles: true, dataTransfer: transfer }));
       target.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: transfer }));
       target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: transfer }));
       handle.dispatchEvent(new DragEvent("dragend", { bubbles: true, dataTransfer: transfer }));`,
      `document.querySelector('tr[data-test-case-id]')?.textContent.includes("valid card 2")`,
    ),
  );

  // Fresh page loads: the store loads the suite first. One load varies by a
  // hundred milliseconds and more on a shared machine, so the median of a few.
  // Watched in the page from the driver's load onwards, not polled from
  // here: a poll's interval and round trip would count too, and a watch
  // frame by frame would make the engine draw frames it otherwise skips.
  // performance.now() counts from the navigation's start. A row already
  // there at the first look makes the figure only an upper bound.
  const freshLoad = async () => {
    await driver.get(`${APP_ORIGIN}/results?id=bench-large`);
    const result = await driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      const shown = () => document.querySelector('tr[id^="test-case-row-"]') !== null;
      // The frame that paints it.
      const painted = (early) => requestAnimationFrame(() => done({ ms: performance.now(), early }));
      if (shown()) return painted(true);
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        clearTimeout(timer);
        painted(false);
      });
      const timer = setTimeout(() => {
        observer.disconnect();
        done({ error: "the test plan's first row never showed" });
      }, 120_000);
      observer.observe(document.body, { childList: true, subtree: true });
    });
    if (result.error) throw new Error(result.error);
    await enterWorkspace(app);
    return result;
  };
  const planLoads = [];
  for (let i = 0; i < FRESH_LOADS; i++) planLoads.push(await freshLoad());
  const planMedian = planLoads.map((load) => load.ms).sort((a, b) => a - b)[FRESH_LOADS >> 1];
  const planEarly = planLoads.filter((load) => load.early).length;
  console.log(
    `Test plan page, loading a ${LARGE.toLocaleString("en")}-case suite from scratch: median ${planMedian.toFixed(0)} ms to its first row over ${FRESH_LOADS} loads ` +
      `(the first, right after Suites: ${planLoads[0].ms.toFixed(0)} ms)` +
      (planEarly ? `; ${planEarly} already showed it at the first look, an upper bound` : "") +
      `   [budget: ≤ ${OPEN_BUDGET_MS} ms, store load included] ${planMedian <= OPEN_BUDGET_MS ? "ok" : "OVER BUDGET"}`,
  );
  await driver.executeScript(`[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.includes("Test Cases"))?.click()`);
  report(
    "Test plan, search for one case",
    await timedInPage(setSearch(`valid card ${LARGE - 1}`), `document.querySelectorAll('tr[id^="test-case-row-"]').length === 1`),
  );
  report("Test plan, clearing the search", await timedInPage(setSearch(""), `document.querySelectorAll('tr[id^="test-case-row-"]').length > 1`));
  report(
    "Test plan, sort by severity",
    await timedInPage(
      `[...document.querySelectorAll("th button")].find((b) => b.textContent.trim() === "Severity").click()`,
      `document.querySelector('th[aria-sort="ascending"]') !== null`,
    ),
  );

  // Opened by a click in the Suites list: the store is loaded already.
  await go("/suites");
  await waitFor(() => driver.executeScript(`return Boolean(document.querySelector('li[data-suite-id="bench-large"]'))`), {
    timeout: 60_000,
    what: "the suites list",
  });
  await driver.executeScript(`document.querySelector('li[data-suite-id="bench-large"]').click()`);
  await waitFor(() => driver.executeScript(`return Boolean(document.querySelector('tr[data-test-case-id]'))`), { what: "the open suite" });
  report(
    `Test plan page opened from Suites ("Open full page"), ${LARGE.toLocaleString("en")} cases`,
    await timedInPage(
      `[...document.querySelectorAll("a")].find((a) => a.textContent.includes("Open full page")).click()`,
      `document.querySelector('tr[id^="test-case-row-"]') !== null`,
    ),
    OPEN_BUDGET_MS,
  );

  await openOnSuites("bench-scrolled");
  const scroll = await scrollFrames(240);
  await go("/results?id=bench-scrolled");
  await waitFor(() => driver.executeScript(`return Boolean(document.querySelector('tr[id^="test-case-row-"]'))`), { what: "the test plan" });
  await driver.executeScript(`[...document.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.includes("Test Cases"))?.click()`);
  const planScroll = await scrollFrames(240);
  // The engine alone: the same scroll of a page with nothing on it.
  await driver.executeScript(`document.body.innerHTML = '<div style="height: 40000px"></div>'`);
  const bare = await scrollFrames(240);
  console.log(
    `Suites, scrolling a ${SCROLLED}-case suite 40 px a frame for ${scroll.frames} frames: ${scroll.dropped} dropped frames ` +
      `(usual frame ${scroll.usual.toFixed(1)} ms, longest ${scroll.worst.toFixed(1)} ms)   [budget: none dropped] ${scroll.dropped === 0 ? "ok" : "OVER BUDGET"}; ` +
      `bare engine, empty page: ${bare.dropped} dropped (longest ${bare.worst.toFixed(1)} ms)`,
  );
  console.log(
    `Test plan, scrolling the same suite the same way: ${planScroll.dropped} dropped frames ` +
      `(usual frame ${planScroll.usual.toFixed(1)} ms, longest ${planScroll.worst.toFixed(1)} ms)   [budget: none dropped] ${planScroll.dropped === 0 ? "ok" : "OVER BUDGET"}`,
  );
} finally {
  await app.quit();
}
