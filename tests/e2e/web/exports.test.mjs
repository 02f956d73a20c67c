import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { createRequire } from "node:module";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { enterWorkspace, startWebApp } from "./harness.mjs";

// The workbook is read back with the web app's own workbook library.
const ExcelJS = createRequire(new URL("../../../web/package.json", import.meta.url))("exceljs");

const testCase = (n, fields = {}) => ({
  id: `TC-00${n}`,
  title: `Pay with card ${n}`,
  objective: "The order is paid.",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category: "Functional",
  priority: "High",
  severity: "Major",
  preconditions: "",
  testData: "",
  steps: ["Open the cart", "Pay"],
  expectedResults: "Paid",
  automationCandidate: false,
  notes: "",
  ...fields,
});

const SUITE = {
  id: "suite-export",
  featureName: "Checkout Flow",
  module: "Payments",
  provider: "openai",
  model: "gpt-test",
  createdAt: "2026-03-04T09:05:00.000Z",
  deletedAt: null,
  input: { featureName: "Checkout Flow", module: "Payments", userStory: "As a shopper I pay.", acceptanceCriteria: "", testingCategories: [] },
  testCases: [testCase(1), testCase(2, { title: "=HYPERLINK(\"x\")", category: "Negative" })],
};

// What the user sees in the browser: the menu entries save real files, and
// only a saved file is written to the activity log.
describe("web mode: exports of the test plan page", () => {
  let app;
  const activity = [];
  const folder = mkdtempSync(join(tmpdir(), "tevarion-exports-"));
  before(async () => {
    app = await startWebApp();
    const { api, page } = app;
    api.reply("GET", "/api/test-suites", { json: [SUITE] });
    // The test plan page reads its own suite by id.
    api.reply("GET", `/api/test-suites/${SUITE.id}`, { json: SUITE });
    api.reply("GET", "/api/execution-runs", { json: [] });
    api.reply("GET", "/api/activity-log", () => ({ json: { entries: activity, clearedAt: null } }));
    api.reply("POST", "/api/activity-log", (request) => {
      activity.unshift(JSON.parse(request.body));
      return { status: 204 };
    });
    api.reply("GET", "/api/migration-status", { json: { migrated: true } });
    await enterWorkspace(app);
    await page.goto(app.url(`/results?id=${SUITE.id}`));
    await page.getByRole("heading", { name: "Checkout Flow" }).waitFor();
  });
  after(async () => {
    await app?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  async function save(action) {
    const [download] = await Promise.all([app.page.waitForEvent("download"), action()]);
    const file = join(folder, download.suggestedFilename());
    await download.saveAs(file);
    return { name: download.suggestedFilename(), file };
  }

  // The entry is written after the save, without the page waiting on it.
  async function logged(message, suiteId = SUITE.id) {
    for (let i = 0; i < 50; i++) {
      if (activity.some((entry) => entry.message === message && entry.suiteId === suiteId)) return true;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return false;
  }

  test("Excel from the Export menu is a workbook with both sheets, user text kept as text", async () => {
    const { page } = app;
    const { name, file } = await save(async () => {
      await page.getByRole("button", { name: "Export", exact: true }).click();
      await page.getByRole("menuitem", { name: /Excel \(\.xlsx\)/ }).click();
    });
    assert.equal(name, `checkout-flow-test-cases-${new Date().toISOString().slice(0, 10)}.xlsx`);
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.readFile(file);
    assert.deepEqual(workbook.worksheets.map((sheet) => sheet.name), ["Test Cases", "Summary"]);
    const title = workbook.getWorksheet("Test Cases").getCell("C6");
    assert.equal(title.value, '=HYPERLINK("x")');
    assert.equal(title.type, ExcelJS.ValueType.String);
    assert.equal(workbook.getWorksheet("Summary").getCell("B13").formula, `COUNTIF('Test Cases'!J5:J6,"Pass")`);
    assert.ok(await logged('Exported "Checkout Flow" as Excel (.xlsx)'));
  });

  test("Jira / Xray CSV from the Export menu", async () => {
    const { page } = app;
    const { name, file } = await save(async () => {
      await page.getByRole("button", { name: "Export", exact: true }).click();
      await page.getByRole("menuitem", { name: /Jira \/ Xray CSV/ }).click();
    });
    assert.equal(name, "checkout-flow-xray.csv");
    assert.equal(readFileSync(file, "utf8").split("\r\n")[0], "Test Summary,Test Type,Action,Data,Expected Result,Priority,Labels");
    assert.ok(await logged('Exported "Checkout Flow" as Jira / Xray CSV'));
  });

  test("the Test Plan preview saves the PDF", async () => {
    const { page } = app;
    await page.getByRole("button", { name: "Export Test Plan" }).click();
    const dialog = page.getByRole("dialog", { name: /Test Plan Preview/ });
    // The click waits until the built PDF enables the button.
    const { name, file } = await save(() => dialog.getByRole("button", { name: "Download" }).click());
    assert.equal(name, "checkout-flow-test-plan.pdf");
    const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    assert.match(text, /Checkout Flow MODULE AI PROVIDER GENERATED TEST CASES Payments OpenAI gpt-test/);
    assert.match(text, /TEST CASE SUMMARY ID Title Category Severity Priority TC-001 Pay with card 1/);
    assert.match(text, /OVERALL COVERAGE 0%/);
    assert.match(text, /Page 1 of 1/);
    assert.ok(await logged('Exported Test Plan for "Checkout Flow"'));
    assert.deepEqual(app.pageErrors, []);
  });
});
