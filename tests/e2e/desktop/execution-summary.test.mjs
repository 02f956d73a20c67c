import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { executionRun, resultEntry } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, freshHome, invoke, launchApp, pageOverflows, screenshot, screenshotDir, waitFor, waitForText } from "./harness.mjs";

// The run summary's report and the History's results CSV, saved through the
// real save dialog (answered by TEVARION_TEST_SAVE_PATH in test builds) and
// read back with real tools.

const RUN_NAME = "Checkout Nightly";
const cases = [
  ["TC-001", 'Pay, then "confirm"', "Functional", "High"],
  ["TC-002", "Refund a card", "Negative", "Medium"],
  ["TC-003", "Café receipt", "UI", "Low"],
].map(([id, title, category, priority]) => ({
  id,
  title,
  objective: "",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category,
  priority,
  severity: "Major",
  preconditions: "",
  testData: "",
  steps: ["Open the basket."],
  expectedResults: "Paid.",
  automationCandidate: false,
  notes: "",
}));
const suite = {
  id: "suite-e2e",
  featureName: "Checkout",
  module: "Payments",
  provider: "ollama",
  createdAt: "2026-03-01T09:00:00.000Z",
  input: { featureName: "Checkout", module: "Payments", requirementRef: "REQ-7", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
  testCases: cases,
};
const entry = (testCaseId, result, extra = {}) => resultEntry(testCaseId, result, { executedAt: "2026-03-04T09:10:00.000Z", ...extra });
const run = executionRun({
  id: "run-e2e",
  suiteId: suite.id,
  name: RUN_NAME,
  status: "completed",
  environment: "UAT",
  buildVersion: "2.4.0",
  browserDevice: "Firefox 130",
  tester: "Ada",
  notes: "Two providers were slow. 日本語 Привет",
  startedAt: "2026-03-04T09:05:00.000Z",
  completedAt: "2026-03-04T09:17:30.000Z",
  results: {
    "TC-001": entry("TC-001", "pass"),
    "TC-002": entry("TC-002", "fail", { actualResult: "Error 500", defectRef: "BUG-42" }),
  },
});

describe("the run summary's exports on the desktop", () => {
  let app;
  let savePath;
  const shots = screenshotDir();

  before(async () => {
    const home = freshHome();
    mkdirSync(join(home.root, "chosen"), { recursive: true });
    savePath = join(home.root, "chosen", "saved.bin");
    home.env.TEVARION_TEST_SAVE_PATH = savePath;
    app = await launchApp({ home });
    await waitForText(app.driver, "Launch Workspace");
    await clickButton(app, "Launch Workspace");
    const stored = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const { provider } = window.__TEVARION_STORAGE__;
       provider.saveTestSuite(arguments[0]).then(() => provider.saveExecutionRun(arguments[1])).then(() => done(true), (error) => done(String(error)));`,
      suite,
      run,
    );
    assert.equal(stored, true);
  });
  after(async () => {
    await app?.quit();
  });

  async function saved(click) {
    rmSync(savePath, { force: true });
    await click();
    await waitFor(() => existsSync(savePath) && statSync(savePath).size > 0, { timeout: 20_000, what: "the saved file" });
    return readFileSync(savePath);
  }

  test("Export Report saves the PDF and logs it; Export Results in History saves the CSV", async () => {
    const { driver } = app;
    await driver.get(`${APP_ORIGIN}/executor?run=${run.id}`);
    await waitForText(driver, "Run Overview");
    assert.equal(await driver.executeScript(() => [innerWidth, innerHeight].join("x")), "800x600");
    assert.equal(await pageOverflows(driver), false);
    await screenshot(app, join(shots, "run-summary.png"));
    await driver.executeScript(() => document.querySelector("[aria-labelledby=run-statistics]").scrollIntoView({ block: "start" }));
    await screenshot(app, join(shots, "run-summary-statistics.png"));

    // The edit dialog fits the window.
    await clickButton(app, "Edit");
    await waitForText(driver, "Edit Run Details");
    const dialogBox = await driver.executeScript(() => {
      const box = document.querySelector("[role=dialog]").getBoundingClientRect();
      return [box.top >= 0, box.left >= 0, box.bottom <= innerHeight, box.right <= innerWidth];
    });
    assert.deepEqual(dialogBox, [true, true, true, true]);
    await screenshot(app, join(shots, "edit-run-dialog.png"));
    await clickButton(app, "Cancel");
    await waitFor(async () => (await driver.findElements(By.css("[data-slot=dialog-backdrop]"))).length === 0, { what: "the dialog to close" });

    const pdf = await saved(() => clickButton(app, "Export Report"));
    assert.equal(pdf.subarray(0, 5).toString(), "%PDF-");
    await waitForText(driver, "Execution Summary Report exported.");
    const text = execFileSync("pdftotext", ["-layout", savePath, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    for (const part of [
      "Tevarion Execution Summary Report · Mar-04-2026 · v",
      RUN_NAME,
      "Checkout UAT 2.4.0 Firefox 130",
      "12m 30s",
      "STATISTICS 3 1 1 0 1 Total Test Cases Passed Failed Blocked No Run PASS RATE 50%",
      "NOTES Two providers were slow. 日本語 Привет",
      "TC-002 Refund a card Negative Fail BUG-42",
      "TC-003 Café receipt UI No Run — —",
      "Page 1 of 1",
    ]) {
      assert.ok(text.includes(part), `the report lacks "${part}": ${text}`);
    }
    // The page fetched both fonts from the app's own assets and embedded subsets of them.
    const fonts = execFileSync("pdffonts", [savePath], { encoding: "utf8" });
    for (const name of ["TVSANS+DejaVuSansCondensed", "TVFALL+DroidSansFallbackFull"]) assert.match(fonts, new RegExp(`${name.replace("+", "\\+")} +CID TrueType +Identity-H +yes yes yes`));
    assert.match(execFileSync("pdfinfo", [savePath], { encoding: "utf8" }), /Pages:\s+1\n/);
    const logged = await invoke(driver, "plugin:sql|select", { db: "sqlite:tevarion.db", query: "SELECT data FROM activity_log", values: [] });
    assert.deepEqual(
      logged.value.map((row) => JSON.parse(row.data)).map(({ message, suiteId }) => [message, suiteId]),
      [[`Exported Execution Summary Report for "${RUN_NAME}"`, suite.id]],
    );

    await clickButton(app, "Executions");
    await clickXpath(driver, "//button[@aria-label='View execution history']", "the history button");
    const firstRow = () => driver.executeScript(() => document.querySelector("table[aria-label=Runs] tbody tr")?.textContent ?? null);
    await waitFor(async () => (await firstRow())?.startsWith(`#1 · ${RUN_NAME}Checkout`), { what: "the run in the History table" });
    assert.equal(await pageOverflows(driver), false);
    await screenshot(app, join(shots, "execution-history.png"));
    const csv = await saved(async () => {
      await clickXpath(driver, `//button[@aria-label='More actions for ${RUN_NAME}']`, "the run's menu");
      await clickXpath(driver, "//*[@role='menuitem'][normalize-space(.)='Export Results']", "Export Results");
    });
    assert.equal(
      csv.toString("utf8"),
      [
        "ID,Title,Category,Priority,Result,Actual Result,Defect Reference,Notes,Executed At",
        'TC-001,"Pay, then ""confirm""",Functional,High,Pass,,,,2026-03-04T09:10:00.000Z',
        "TC-002,Refund a card,Negative,Medium,Fail,Error 500,BUG-42,,2026-03-04T09:10:00.000Z",
        "TC-003,Café receipt,UI,Low,No Run,,,,",
      ].join("\r\n"),
    );
  });
});
