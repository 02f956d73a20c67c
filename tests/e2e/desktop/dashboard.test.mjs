// The dashboard over a seeded workspace: suites (one in the Recycle Bin),
// runs in progress, archived, deleted and completed, a flaky case, Kanban
// cards around today and the activity log; every figure checked as the user
// reads it, and screenshots at 800×600 and in the maximized window.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { By } from "selenium-webdriver";

import { executionRun, resultEntry } from "./fixtures.mjs";
import { APP_ORIGIN, clickXpath, enterWorkspace, launchApp, screenshot, screenshotDir, waitFor, waitForText, windowGeometry } from "./harness.mjs";

const SHOTS = join(screenshotDir(), "dashboard");
const HOUR = 3_600_000;

const testCase = (n, feature) => ({
  id: `TC-${String(n).padStart(3, "0")}`,
  title: `${feature} case ${n}`,
  objective: "",
  feature,
  module: "",
  requirementReference: "",
  category: "Functional",
  priority: "High",
  severity: "Major",
  preconditions: "",
  testData: "",
  steps: ["Do it."],
  expectedResults: "Done.",
  automationCandidate: false,
  notes: "",
});
// Newest first, as the store lists them.
const suite = (id, featureName, module, count, hoursAgo, extra = {}) => ({
  id,
  featureName,
  module,
  provider: "ollama",
  createdAt: new Date(Date.now() - hoursAgo * HOUR).toISOString(),
  input: { featureName, module, userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
  testCases: Array.from({ length: count }, (_, index) => testCase(index + 1, featureName)),
  ...extra,
});
const SUITES = [
  suite("s-search", "Search", "", 1, 1),
  suite("s-login", "Login", "Account", 3, 2),
  suite("s-checkout", "Checkout", "Payments", 6, 3),
  suite("s-old", "Old Feature", "Legacy", 4, 4, { deletedAt: new Date().toISOString() }),
];

const run = (id, suiteId, name, byId, extra = {}) =>
  executionRun({
    id,
    suiteId,
    name,
    startedAt: new Date(Date.now() - HOUR).toISOString(),
    results: Object.fromEntries(Object.entries(byId).map(([caseId, result]) => [caseId, resultEntry(caseId, result)])),
    ...extra,
  });
const completed = (index, result) =>
  run(`r-search-${index}`, "s-search", `Search Run ${index}`, { "TC-001": result }, {
    status: "completed",
    startedAt: new Date(Date.now() - (10 - index) * HOUR).toISOString(),
    completedAt: new Date(Date.now() - (10 - index) * HOUR).toISOString(),
  });
const RUNS = [
  run("r-login", "s-login", "Login Smoke", { "TC-001": "pass", "TC-002": "fail" }),
  run("r-checkout", "s-checkout", "Checkout Regression", { "TC-001": "pass" }),
  run("r-orphan", "s-gone", "Orphan Run", { "TC-001": "pass" }),
  run("r-archived", "s-login", "Archived Run", {}, { archivedAt: new Date().toISOString() }),
  run("r-deleted", "s-login", "Deleted Run", {}, { deletedAt: new Date().toISOString() }),
  completed(1, "fail"),
  completed(2, "pass"),
  completed(3, "fail"),
];

async function seed(app) {
  const stored = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const [suites, runs] = [arguments[0], arguments[1]];
     const provider = window.__TEVARION_STORAGE__.provider;
     // Due dates as local calendar days of the page.
     const day = (offset) => {
       const date = new Date();
       date.setDate(date.getDate() + offset);
       return date.getFullYear() + "-" + String(date.getMonth() + 1).padStart(2, "0") + "-" + String(date.getDate()).padStart(2, "0");
     };
     const card = (id, title, column, dueDate, deletedAt = null) => ({ id, title, column, dueDate, deletedAt });
     localStorage.setItem("tevarion:kanban-board", JSON.stringify([
       card("k-later", "Plan the release", "todo", day(4)),
       card("k-today", "Review the plan", "in-progress", day(0)),
       card("k-overdue", "Retest checkout", "todo", day(-1)),
       card("k-done", "Shipped long ago", "done", day(-9)),
       card("k-deleted", "Thrown away", "todo", day(-2), new Date().toISOString()),
     ]));
     (async () => {
       for (const suite of suites) await provider.saveTestSuite(suite);
       for (const run of runs) await provider.saveExecutionRun(run);
       await provider.logActivity('Exported "Checkout" as CSV', "s-checkout");
       await provider.logActivity('Started execution run "Login Smoke"');
     })().then(() => done(true), (error) => done(String(error)));`,
    SUITES,
    RUNS,
  );
  assert.equal(stored, true);
}

// What the page shows, read the way a user reads it.
function readDashboard(driver) {
  return driver.executeScript(function () {
    const text = (element) => (element ? element.innerText.replace(/\s+/g, " ").trim() : null);
    const section = (title) => [...document.querySelectorAll("section")].find((s) => s.querySelector("h2")?.textContent === title);
    const links = (root, selector = "a") => [...(root?.querySelectorAll(selector) ?? [])].map((a) => [text(a), a.getAttribute("href")]);
    const progress = section("Test Execution Progress");
    const kanban = section("Kanban Overview");
    const suites = section("Recent Test Suites");
    const activity = section("Recent Activity");
    return {
      heading: text(document.querySelector("main h1")),
      stats: [...document.querySelectorAll("[data-stat]")].map((tile) => [text(tile), tile.getAttribute("href")]),
      flaky: text(document.querySelector("[data-slot=dashboard-flaky-tests]")),
      progressBadge: text(progress?.querySelector("[data-slot=count-badge]")),
      progress: links(progress, "ul a"),
      legend: [...(kanban?.querySelectorAll("[aria-label='Tasks by column'] li") ?? [])].map(text),
      donutCentre: text(kanban?.querySelector("[data-slot=donut-centre]")),
      attention: links(kanban, "ul[aria-label='Needs Attention'] a"),
      suites: [...(suites?.querySelectorAll("tbody tr") ?? [])].map((row) => [...row.querySelectorAll("td")].slice(0, 4).map(text)),
      activity: [...(activity?.querySelectorAll("ol li") ?? [])].map((li) => [text(li), li.querySelector("a")?.getAttribute("href") ?? null]),
      sliceCount: kanban?.querySelectorAll(".recharts-pie-sector").length ?? 0,
      overflow: Math.max(...[document.documentElement, document.querySelector("main")].map((box) => (box ? box.scrollWidth - box.clientWidth : 0))),
    };
  });
}

describe("the dashboard over a seeded workspace", () => {
  let app;
  let shown;
  before(async () => {
    app = await launchApp();
    await enterWorkspace(app);
    await app.driver.get(`${APP_ORIGIN}/executor`);
    await waitForText(app.driver, "Executions");
    await seed(app);
    await app.driver.get(`${APP_ORIGIN}/`);
    shown = await waitFor(
      async () => {
        const page = await readDashboard(app.driver);
        return page.stats.length === 4 && page.sliceCount > 0 && page.activity.length > 0 ? page : null;
      },
      { timeout: 15_000, what: "the dashboard with its figures" },
    );
  });
  after(async () => {
    await app?.quit();
  });

  test("the hero greets the local guest without a comma", () => {
    assert.equal(shown.heading, "Welcome back");
  });

  test("the tiles count live suites and cases, every run but the deleted one, and live cards", () => {
    assert.deepEqual(shown.stats, [
      ["3 Test Suites", "/suites"],
      ["10 Test Cases", "/suites"],
      ["7 Test Executions", "/executor"],
      ["4 Kanban Tasks", "/kanban"],
    ]);
  });

  test("the flaky case of the completed runs is listed with its flips", () => {
    assert.equal(shown.flaky, "Flaky Tests Detected 1 View Trends Search case 1 Search 2 flips");
  });

  test("runs in progress: least progress first, the orphan untitled at 0/0, archived and deleted left out", () => {
    assert.equal(shown.progressBadge, "6");
    assert.deepEqual(shown.progress, [
      ["Orphan Run 0/0 executed Untitled feature", "/executor?run=r-orphan"],
      ["Checkout Regression 1/6 executed Checkout", "/executor?run=r-checkout"],
      ["Login Smoke 2/3 executed Login", "/executor?run=r-login"],
    ]);
  });

  test("the Kanban overview counts live cards and lists the open ones due within 3 days", () => {
    assert.deepEqual(shown.legend, ["To Do 2", "In Progress 1", "Done 1"]);
    assert.equal(shown.donutCentre, "4 Tasks");
    assert.equal(shown.sliceCount, 3);
    assert.equal(shown.attention.length, 2);
    assert.match(shown.attention[0][0], /^Retest checkout To Do Overdue \S+ \d+$/);
    assert.equal(shown.attention[0][1], "/kanban?task=k-overdue");
    assert.deepEqual(shown.attention[1], ["Review the plan In Progress Due today", "/kanban?task=k-today"]);
  });

  test("the recent suites are the live ones, newest first; the activity links where it has a suite", () => {
    const date = shown.suites[0][3];
    assert.match(date, /^[A-Z][a-z]{2}-\d{2}-\d{4}$/);
    assert.deepEqual(
      shown.suites.map((row) => row.slice(0, 3)),
      [
        ["Search", "—", "1"],
        ["Login", "Account", "3"],
        ["Checkout", "Payments", "6"],
      ],
    );
    assert.deepEqual(shown.activity.slice(0, 2), [
      ['Started execution run "Login Smoke" Just now', null],
      ['Exported "Checkout" as CSV Just now', "/results?id=s-checkout"],
    ]);
  });

  test("Duplicate from a suite's menu stores a copy that is first in the list after a reload", async () => {
    const cell = await app.driver.findElement(By.css("tr[data-suite-id='s-login'] td"));
    await app.driver.executeScript((target) => target.scrollIntoView({ block: "center" }), cell);
    // The menu button shows while the pointer is over its row.
    await app.driver.actions().move({ origin: cell }).perform();
    await clickXpath(app.driver, "//button[@aria-label='More actions for Login']", "the menu of Login");
    await clickXpath(app.driver, "//*[@role='menuitem'][normalize-space(.)='Duplicate']", "Duplicate");
    const names = () => readDashboard(app.driver).then((page) => page.suites.map((cells) => cells[0]));
    await waitFor(async () => (await names())[0] === "Login (Copy)", { what: "the copy at the top" });
    await app.driver.navigate().refresh();
    await waitFor(async () => JSON.stringify(await names()) === JSON.stringify(["Login (Copy)", "Search", "Login", "Checkout"]), {
      timeout: 15_000,
      what: "the stored copy after a reload",
    });
    const activity = await readDashboard(app.driver).then((page) => page.activity[0][0]);
    assert.match(activity, /^Duplicated Test Suite "Login" Just now$/);
    shown = await readDashboard(app.driver);
  });

  test("fits the 800×600 window and the maximized one", async () => {
    // One screenshot per stretch of the page, each section scrolled under the top bar.
    const shoot = async (name, sectionTitle) => {
      await app.driver.executeScript(function (title) {
        const box = document.querySelector("main");
        const heading = [...box.querySelectorAll("h2")].find((h2) => h2.textContent === title);
        if (heading) box.scrollTo(0, heading.closest("section").getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop - 8);
        else box.scrollTo(0, 0);
      }, sectionTitle);
      await screenshot(app, join(SHOTS, `${name}.png`));
    };
    assert.equal(shown.overflow, 0, "nothing wider than the window");
    await shoot("800x600-top", null);
    await shoot("800x600-progress", "Test Execution Progress");
    await shoot("800x600-kanban", "Kanban Overview");
    await shoot("800x600-suites", "Recent Test Suites");
    await shoot("800x600-activity", "Recent Activity");

    await app.driver.executeAsyncScript(function () {
      const done = arguments[arguments.length - 1];
      window.__TEVARION__.invoke("plugin:window|maximize", { label: "main" }).then(done, done);
    });
    await waitFor(async () => (await windowGeometry(app)).width > 800, { what: "the window to maximize" });
    await waitFor(async () => (await app.driver.executeScript("return innerWidth")) > 800, { what: "the page to widen" });
    const wide = await readDashboard(app.driver);
    assert.equal(wide.overflow, 0, "nothing wider than the maximized window");
    await shoot("maximized-top", null);
    await shoot("maximized-lists", "Test Execution Progress");
  });
});
