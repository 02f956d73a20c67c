import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { enterWorkspace, startWebApp } from "./harness.mjs";

// The web-mode server's suite, run and activity routes, kept in memory. A
// suite's own routes are added when it is first stored, since the fake
// matches exact paths.
function serveStorage(api) {
  const suites = [];
  const activity = [];
  const suiteRoutes = (id) => {
    const path = `/api/test-suites/${encodeURIComponent(id)}`;
    const find = () => suites.find((suite) => suite.id === id);
    api.reply("GET", path, () => (find() ? { json: find() } : { status: 404, json: { error: "not found" } }));
    api.reply("PATCH", path, (request) => {
      const index = suites.findIndex((suite) => suite.id === id);
      if (index === -1) return { status: 404, json: { error: "not found" } };
      suites[index] = JSON.parse(request.body);
      return { status: 204 };
    });
    api.reply("DELETE", path, () => {
      const index = suites.findIndex((suite) => suite.id === id);
      if (index !== -1) suites.splice(index, 1);
      return { status: 204 };
    });
  };
  api.reply("GET", "/api/test-suites", () => ({ json: suites }));
  api.reply("POST", "/api/test-suites", (request) => {
    const suite = JSON.parse(request.body);
    suites.unshift(suite);
    suiteRoutes(suite.id);
    return { status: 204 };
  });
  api.reply("GET", "/api/execution-runs", { json: [] });
  api.reply("GET", "/api/activity-log", () => ({ json: { entries: activity, clearedAt: null } }));
  api.reply("POST", "/api/activity-log", (request) => {
    activity.unshift(JSON.parse(request.body));
    return { status: 204 };
  });
  api.reply("GET", "/api/migration-status", { json: { migrated: true } });
  return { suites, activity };
}

describe("web mode: a suite made by hand", () => {
  let app;
  let stored;
  before(async () => {
    app = await startWebApp();
    stored = serveStorage(app.api);
    await enterWorkspace(app);
  });
  after(async () => {
    await app?.close();
  });

  // Waits until the fake holds what the page wrote: a load state that was
  // reached once resolves at once, so it cannot say that a later write landed.
  async function expectStored(read, expected) {
    const limit = Date.now() + 10_000;
    while (Date.now() < limit) {
      try {
        assert.deepEqual(read(), expected);
        return;
      } catch {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    }
    assert.deepEqual(read(), expected);
  }
  const storedCases = () => stored.suites[0].testCases.map((testCase) => [testCase.id, testCase.title]);

  const titles = () =>
    app.page.evaluate(() =>
      [...document.querySelectorAll("tr[data-test-case-id]")].map((row) => [row.dataset.testCaseId, row.children[2].textContent]),
    );

  async function addCase(title) {
    const { page } = app;
    await page.getByRole("button", { name: "Add Test Case" }).click();
    const form = page.locator("[data-slot=add-test-case-row]");
    await form.getByRole("textbox", { name: "Title" }).fill(title);
    await form.getByRole("textbox", { name: "Objective" }).fill(`Checks ${title}`);
    await form.getByRole("textbox", { name: "Steps" }).fill("Open the cart\n\nPay");
    await form.getByRole("textbox", { name: "Expected Results" }).fill("Done");
    await form.getByRole("button", { name: "Add Test Case" }).click();
    await form.waitFor({ state: "detached" });
  }

  test("create, add, edit, duplicate, reorder and delete cases, then recycle and restore the suite", async () => {
    const { page } = app;
    await page.getByRole("navigation", { name: "Workspace" }).getByRole("link", { name: "Test Suites" }).click();
    await page.getByText("No test suites yet").waitFor();

    await page.getByRole("button", { name: "Create Manually" }).click();
    const create = page.getByRole("dialog", { name: "New blank test suite" });
    await create.getByLabel("Feature name").fill("Checkout");
    await create.getByLabel("Module").fill("Payments");
    await create.getByRole("button", { name: "Create" }).click();
    await page.getByRole("heading", { name: "Checkout" }).waitFor();
    assert.equal(await page.getByText("Payments · 0 test cases").count(), 1);

    await addCase("Pay by card");
    await addCase("Refund");
    assert.deepEqual(await titles(), [
      ["TC-001", "Pay by card"],
      ["TC-002", "Refund"],
    ]);

    // Edit in the side panel.
    await page.locator('tr[data-test-case-id="TC-001"]').click();
    const panel = page.getByRole("dialog", { name: "Test case: Pay by card" });
    await panel.getByText("Checks Pay by card").waitFor();
    await panel.getByRole("button", { name: "Edit" }).click();
    await panel.getByRole("textbox", { name: "Title" }).fill("Pay by credit card");
    await panel.getByRole("button", { name: "Save" }).click();
    await page.getByRole("dialog", { name: "Test case: Pay by credit card" }).getByRole("button", { name: "Edit" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("dialog", { name: /^Test case:/ }).waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Duplicate Refund" }).click();
    await page.getByText("Test case duplicated.").waitFor();
    await expectStored(storedCases, [
      ["TC-001", "Pay by credit card"],
      ["TC-002", "Refund"],
      ["TC-003", "Refund (Copy)"],
    ]);

    // Drag the copy up onto the first row: it takes the first place and every id follows the order.
    await page.getByRole("button", { name: "Reorder Refund (Copy)" }).dragTo(page.locator('tr[data-test-case-id="TC-001"]'));
    await page.waitForFunction(() => document.querySelector('tr[data-test-case-id="TC-001"]')?.children[2].textContent === "Refund (Copy)");
    await expectStored(storedCases, [
      ["TC-001", "Refund (Copy)"],
      ["TC-002", "Pay by credit card"],
      ["TC-003", "Refund"],
    ]);

    // Delete the original refund through the selection bar.
    await page.locator('tr[data-test-case-id="TC-003"]').click({ modifiers: ["Control"] });
    const bar = page.getByRole("toolbar", { name: "Selected test cases" });
    await bar.getByText("1 selected").waitFor();
    await bar.getByRole("button", { name: "Delete" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Delete 1 test case?" });
    await confirm.getByRole("button", { name: "Delete" }).click();
    await page.getByText("Deleted 1 test case.").waitFor();
    await expectStored(storedCases, [
      ["TC-001", "Refund (Copy)"],
      ["TC-002", "Pay by credit card"],
    ]);

    // Recycle the suite from its row menu, then restore it from the bin.
    await page.getByRole("button", { name: "More actions for Checkout" }).click();
    await page.getByRole("menuitem", { name: "Move to Recycle Bin" }).click();
    const recycle = page.getByRole("alertdialog", { name: "Move this test suite to the Recycle Bin?" });
    await recycle.getByText('"Checkout" and its 2 generated test cases will move to the Recycle Bin', { exact: false }).waitFor();
    await recycle.getByRole("button", { name: "Move to Recycle Bin" }).click();
    await page.getByText("No test suites yet").waitFor();
    await expectStored(() => Boolean(stored.suites[0].deletedAt), true);

    await page.getByRole("button", { name: /Recycle Bin/ }).click();
    const bin = page.getByRole("dialog", { name: "Recycle Bin" });
    await bin.getByText("Checkout").waitFor();
    await bin.getByRole("button", { name: "Restore" }).click();
    await bin.getByText("Nothing here.").waitFor();
    await page.keyboard.press("Escape");
    await page.locator("li[data-suite-id]", { hasText: "Checkout" }).waitFor();
    await expectStored(() => stored.suites[0].deletedAt, null);

    await expectStored(
      () => stored.activity.map((entry) => entry.message).reverse(),
      [
        'Created Test Suite "Checkout"',
        "Added Test Case TC-001",
        "Added Test Case TC-002",
        "Added Test Case TC-003",
        "Deleted Test Case TC-003",
        'Moved Test Suite "Checkout" to Recycle Bin',
        'Restored Test Suite "Checkout"',
      ],
    );
    assert.deepEqual(app.pageErrors, []);
  });
});
