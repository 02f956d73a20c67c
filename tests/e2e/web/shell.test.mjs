import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { startWebApp } from "./harness.mjs";

describe("web mode: launch screen and shell", () => {
  let app;
  before(async () => {
    app = await startWebApp();
  });
  after(async () => {
    await app?.close();
  });

  test("launch with Enter, navigate to Suites, reload and stay inside", async () => {
    const { page } = app;
    await page.goto(app.url("/"));
    const launch = page.getByRole("button", { name: "Launch Workspace" });
    await launch.waitFor();
    assert.equal(await page.title(), "Tevarion");
    assert.equal(await page.getByText("Welcome to Tevarion").count(), 1);

    await page.keyboard.press("Enter");
    const workspace = page.getByRole("navigation", { name: "Workspace" });
    await workspace.waitFor();
    await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Minimize" }).count(), 0, "no window controls in a browser");

    await workspace.getByRole("link", { name: "Test Suites" }).click();
    await page.waitForURL(app.url("/suites"));
    await page.getByRole("heading", { name: "Test Suites" }).waitFor();
    assert.equal(await workspace.getByRole("link", { name: "Test Suites" }).getAttribute("aria-current"), "page");

    await page.reload();
    await page.getByRole("heading", { name: "Test Suites" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Launch Workspace" }).count(), 0);
    assert.equal(await page.title(), "Tevarion");
    assert.deepEqual(app.pageErrors, []);
  });

  test("below 768 px the sidebar is gone and the top bar stays", async () => {
    const { page } = app;
    await page.setViewportSize({ width: 767, height: 800 });
    await page.goto(app.url("/suites"));
    await page.getByRole("heading", { name: "Test Suites" }).waitFor();
    assert.equal(await page.getByRole("navigation", { name: "Workspace" }).isVisible(), false);
    assert.equal(await page.getByRole("button", { name: "Collapse Sidebar" }).isVisible(), true);

    await page.setViewportSize({ width: 768, height: 800 });
    await page.getByRole("navigation", { name: "Workspace" }).waitFor({ state: "visible" });
  });

  test("a collapsed sidebar is collapsed from its first paint after a reload", async () => {
    const { page } = app;
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(app.url("/"));
    await page.getByRole("button", { name: "Collapse Sidebar" }).click();
    await page.getByRole("button", { name: "Expand Sidebar" }).waitFor();

    // Record every width the sidebar is drawn with from the start of the load.
    await page.addInitScript(() => {
      window.__sidebarWidths = [];
      const watch = () => {
        const aside = document.querySelector("[data-slot=sidebar]");
        if (aside) window.__sidebarWidths.push(aside.getBoundingClientRect().width);
        requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await page.reload();
    await page.getByRole("button", { name: "Expand Sidebar" }).waitFor();
    await page.waitForTimeout(400);
    const widths = await page.evaluate(() => window.__sidebarWidths);
    assert.ok(widths.length > 0);
    assert.deepEqual([...new Set(widths)], [72]);
  });

  test("requests under /api reach the fake API at the page's own origin", async () => {
    const { page, api } = app;
    api.reply("GET", "/api/ping", { json: { ok: true } });
    const reply = await page.evaluate(async () => {
      const response = await fetch("/api/ping?x=1", { headers: { "x-user-email": "local-guest" } });
      return { status: response.status, body: await response.json() };
    });
    assert.deepEqual(reply, { status: 200, body: { ok: true } });
    const seen = api.requests.find((request) => request.path === "/api/ping");
    assert.equal(seen.query.x, "1");
    assert.equal(seen.headers["x-user-email"], "local-guest");
  });
});
