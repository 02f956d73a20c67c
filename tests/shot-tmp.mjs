import { APP_ORIGIN, enterWorkspace, launchApp, screenshot, waitFor } from "./e2e/desktop/harness.mjs";
const app = await launchApp();
try {
  await enterWorkspace(app);
  await app.driver.executeAsyncScript(function () {
    const done = arguments[arguments.length - 1];
    const provider = window.__TEVARION_STORAGE__.provider;
    const testCase = (n) => ({ id: `TC-${String(n).padStart(3, "0")}`, title: `Checkout accepts card ${n}`, objective: "Pay.", feature: "Checkout", module: "Payments", requirementReference: "", category: "Functional", priority: "High", severity: "Major", preconditions: "", testData: "", steps: ["Pay."], expectedResults: "Paid.", automationCandidate: false, notes: "" });
    (async () => {
      for (let i = 0; i < 60; i++)
        await provider.saveTestSuite({ id: `s${i}`, featureName: `Checkout ${i}`, module: "Payments", provider: "anthropic", createdAt: new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString(), input: { featureName: `Checkout ${i}`, module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] }, testCases: Array.from({ length: 3 + (i % 4) }, (_, n) => testCase(n + 1)) });
    })().then(() => done(true));
  });
  await app.driver.get(`${APP_ORIGIN}/suites`);
  await enterWorkspace(app);
  await waitFor(() => app.driver.executeScript("return Boolean(document.querySelector('li[data-suite-id=s59]'))"), { what: "list" });
  await app.driver.executeScript("document.querySelector('li[data-suite-id=s58]').click()");
  await waitFor(() => app.driver.executeScript("return Boolean(document.querySelector('tr[data-test-case-id]'))"), { what: "open" });
  await screenshot(app, "/tmp/wt-suites-diag/suites-open.png");
  await app.driver.executeScript("window.scrollTo(0, 3000)");
  await new Promise((r) => setTimeout(r, 500));
  await screenshot(app, "/tmp/wt-suites-diag/suites-scrolled.png");
  await app.driver.executeScript("window.scrollTo(0, 100000)");
  await new Promise((r) => setTimeout(r, 500));
  await screenshot(app, "/tmp/wt-suites-diag/suites-bottom.png");
  console.log(await app.driver.executeScript("return [document.querySelectorAll('li[data-suite-id]').length, document.documentElement.scrollHeight]"));
} finally { await app.quit(); }
