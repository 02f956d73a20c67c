import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { startFakeJira } from "../../fakes/jira.mjs";
import { startFakeModelChat } from "../../fakes/model-chat.mjs";
import { checkoutCase, checkoutSuite } from "./fixtures.mjs";
import { APP_ORIGIN, clickButton, clickXpath, freshHome, launchApp, pageScreenshot, screenshotDir, sql, store, useLocalOllama, waitFor, waitForText } from "./harness.mjs";

const NOW = new Date().toISOString();

const SUITE = checkoutSuite("suite-bugs", [checkoutCase("TC-001", "Pay by card"), checkoutCase("TC-002", "Pay by voucher")], { createdAt: NOW });

const evidence = (id, name, mimeType) => ({
  id,
  caseId: "case-bugs",
  name,
  kind: "other",
  mimeType,
  size: 4,
  width: null,
  height: null,
  thumbnailDataUrl: null,
  links: [],
  createdAt: NOW,
});

const RUN = {
  id: "run-bugs",
  suiteId: SUITE.id,
  name: "Checkout Run 1",
  status: "in_progress",
  environment: "QA",
  buildVersion: "2.0.1",
  browserDevice: "WebKit",
  tester: "Guest",
  tags: [],
  notes: "",
  startedAt: NOW,
  completedAt: null,
  // The case's evidence is attached; its result is still to be entered.
  results: {
    "TC-001": { testCaseId: "TC-001", result: "no_run", actualResult: "", defectRef: "", notes: "", stepResults: [], evidenceIds: ["ev-shot", "ev-log"], executedAt: null },
  },
  archivedAt: null,
  deletedAt: null,
};

const DRAFT = {
  title: "Card payment shows an error",
  description: "Paying by card fails with a server error.",
  stepsToReproduce: ["Open the cart", "Pay by card"],
  expectedResult: "The order is placed",
  actualResult: "Error 500 after paying",
  severity: "Critical",
};

const storedRun = async (app) => JSON.parse((await sql(app, "select", "SELECT data FROM execution_runs WHERE id = $1", [RUN.id]))[0].data);

// An address on loopback where nothing listens.
async function closedAddress() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return `http://127.0.0.1:${port}`;
}

// Resumes the run and fails the case, showing its Notes tab.
async function failCase(app, caseId) {
  await app.driver.get(`${APP_ORIGIN}/executor`);
  await clickButton(app, "Resume");
  await waitForText(app.driver, "Complete Run");
  await clickXpath(app.driver, `//button[@data-case-id='${caseId}']`, `the case ${caseId}`);
  await clickButton(app, "Fail");
  await clickXpath(app.driver, "//*[@role='tab'][normalize-space(.)='Notes']", "the Notes tab");
}

const clickDialogButton = (app, text) =>
  clickXpath(app.driver, `//*[@role='dialog']//button[normalize-space(.)='${text}']`, `the dialog button "${text}"`);

describe("filing a bug from a failed case on the desktop", () => {
  const home = freshHome();
  let app;
  let ollama;
  let jira;
  before(async () => {
    ollama = await startFakeModelChat("ollama");
    jira = await startFakeJira();
    app = await launchApp({ home });
    await waitForText(app.driver, "Launch Workspace");
    await clickButton(app, "Launch Workspace");
    await useLocalOllama(app.driver, ollama.origin);
    for (const [method, value] of [
      ["saveTestSuite", SUITE],
      ["saveExecutionRun", RUN],
      ["saveEvidenceItem", evidence("ev-shot", "checkout.png", "image/png")],
      ["saveEvidenceItem", evidence("ev-log", "console.log", "text/plain")],
      ["setJiraSettings", { baseUrl: jira.origin, email: "qa@example.com", apiToken: "jira-token", defaultProjectKey: "SHOP" }],
    ]) {
      await store(app, method, value);
    }
    // Only the screenshot's bytes are on disk; the log's come later.
    mkdirSync(join(home.dataDir, "evidence", "local-guest"), { recursive: true });
    writeFileSync(join(home.dataDir, "evidence", "local-guest", "ev-shot"), "PNG!");
  });
  after(async () => {
    await app?.quit();
    await ollama?.close();
    await jira?.close();
  });

  test("fail a case, draft, edit, file to Jira, see the reference stored and the evidence attached after one retry", async () => {
    await failCase(app, "TC-001");

    ollama.answer(DRAFT);
    await clickXpath(app.driver, "//button[starts-with(normalize-space(.), 'File Bug Report')]", "File Bug Report");
    const title = await waitFor(
      async () => {
        const [box] = await app.driver.findElements(By.xpath("//label[normalize-space(.)='Title']/following-sibling::input"));
        return box && (await box.getAttribute("value")) === DRAFT.title && box;
      },
      { timeout: 30_000, what: "the drafted title" },
    );
    const prompt = JSON.stringify(ollama.calls().at(-1).json);
    for (const part of ["Pay by card", "2.0.1", "WebKit", "Checkout"]) assert.ok(prompt.includes(part), `the prompt lacks "${part}"`);

    // The dialog fits the window.
    const box = await app.driver.executeScript(() => {
      const dialog = document.querySelector("[role=dialog]").getBoundingClientRect();
      return { top: dialog.top, bottom: dialog.bottom, left: dialog.left, right: dialog.right };
    });
    assert.ok(box.top >= 0 && box.bottom <= 600 && box.left >= 0 && box.right <= 800, JSON.stringify(box));
    writeFileSync(join(screenshotDir(), "bug-filing-dialog.png"), Buffer.from(await pageScreenshot(app.driver), "base64"));

    await title.sendKeys(" on Visa");
    await clickDialogButton(app, "File Bug Report");

    await waitForText(app.driver, "Bug filed: SHOP-100", { timeout: 20_000 });
    await waitForText(app.driver, "1 of 2 evidence files attached.");
    assert.equal(jira.created.length, 1);
    assert.equal(jira.created[0].fields.summary, "Card payment shows an error on Visa");
    assert.equal(jira.created[0].fields.project.key, "SHOP");
    assert.deepEqual(jira.attachments.map((part) => [part.fileName, part.content]), [["checkout.png", "PNG!"]]);

    // The missing file appears; the retry sends only it.
    writeFileSync(join(home.dataDir, "evidence", "local-guest", "ev-log"), "LOG!");
    await clickDialogButton(app, "Retry Failed Attachments");
    await waitForText(app.driver, "Evidence attached (2).");
    assert.deepEqual(
      jira.attachments.map((part) => [part.key, part.fileName, part.contentType, part.content]),
      [
        ["SHOP-100", "checkout.png", "image/png", "PNG!"],
        ["SHOP-100", "console.log", "text/plain", "LOG!"],
      ],
    );

    // The reference lands in the case and is stored with the run.
    const reference = `SHOP-100 (${jira.origin}/browse/SHOP-100)`;
    await clickXpath(app.driver, "//*[@role='dialog']//button[@aria-label='Close']", "the dialog's close button");
    await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]"))).length === 0, { what: "the dialog to close" });
    await clickButton(app, "Save Draft");
    await waitFor(async () => (await storedRun(app)).results["TC-001"]?.defectRef === reference, { what: "the stored defect reference" });
    const entry = (await storedRun(app)).results["TC-001"];
    assert.equal(entry.result, "fail");
  });

  test("a draft while Ollama is not running tells the tester to start it", async () => {
    await useLocalOllama(app.driver, await closedAddress());
    await failCase(app, "TC-002");
    await clickXpath(app.driver, "//button[starts-with(normalize-space(.), 'File Bug Report')]", "File Bug Report");
    await waitForText(app.driver, "Couldn't reach Ollama. Make sure Ollama is running and the host in Settings is correct.", { timeout: 20_000 });
  });
});
