// Records and page lists the desktop tests share, and the one way they make a
// suite through the Generate page. Take these rather than copying them.

import { By } from "selenium-webdriver";

import { fakeAnalysis } from "../../fakes/model-chat.mjs";
import { APP_ORIGIN, clickButton, waitFor, waitForText } from "./harness.mjs";

// A case of the "Login" suites; `overrides` replace fields as given.
export function loginCase(id, title, overrides = {}) {
  return {
    id,
    title,
    objective: `Checks ${title.toLowerCase()}`,
    feature: "Login",
    module: "Account",
    requirementReference: "",
    category: "Functional",
    priority: "High",
    severity: "Major",
    preconditions: "A registered user",
    testData: "",
    steps: ["Open the sign-in page", "Enter the password", "Press Sign In"],
    expectedResults: "The dashboard shows",
    automationCandidate: false,
    notes: "",
    ...overrides,
  };
}

// A stored suite "Login" (module "Account") holding `testCases`.
export function loginSuite(id, testCases) {
  return {
    id,
    featureName: "Login",
    module: "Account",
    provider: "ollama",
    createdAt: new Date().toISOString(),
    input: { featureName: "Login", module: "Account", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
    testCases,
  };
}

// A case of the "Checkout" suites; `overrides` replace fields as given.
export function checkoutCase(id, title, overrides = {}) {
  return loginCase(id, title, {
    objective: `Verify ${title.toLowerCase()}`,
    feature: "Checkout",
    module: "Payments",
    requirementReference: "REQ-7",
    preconditions: "",
    steps: ["Open the cart", "Pay by card"],
    expectedResults: "The order is placed",
    ...overrides,
  });
}

// A stored suite "Checkout" (module "Payments") holding `testCases`.
export function checkoutSuite(id, testCases, overrides = {}) {
  return {
    ...loginSuite(id, testCases),
    featureName: "Checkout",
    module: "Payments",
    input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional"] },
    ...overrides,
  };
}

// A case's entry in a run; `overrides` replace fields as given.
export function resultEntry(testCaseId, result, overrides = {}) {
  return {
    testCaseId,
    result,
    actualResult: "",
    defectRef: "",
    notes: "",
    stepResults: [],
    evidenceIds: [],
    executedAt: new Date().toISOString(),
    ...overrides,
  };
}

// A stored run, in progress since now unless `overrides` say otherwise.
export function executionRun(overrides = {}) {
  return {
    id: "run-1",
    suiteId: "suite-1",
    name: "Run 1",
    status: "in_progress",
    environment: "QA",
    buildVersion: "",
    browserDevice: "",
    tester: "Guest",
    tags: [],
    notes: "",
    startedAt: new Date().toISOString(),
    completedAt: null,
    results: {},
    archivedAt: null,
    deletedAt: null,
    ...overrides,
  };
}

// The feature of the Generate page's example requirement.
export const SAMPLE_FEATURE = "User Authentication";

// Every page and Settings tab: [screenshot name, path, the page's heading, a
// text that shows its content is in (optional)]. The suite id of /results is
// added by the test once the suite exists.
export const APP_PAGES = [
  ["dashboard", "/", "Welcome back", "Recent Test Suites"],
  ["generate", "/generate", "Generate Test Cases", "Feature Details"],
  ["suites", "/suites", "Test Suites", SAMPLE_FEATURE],
  ["results", "/results?id=", SAMPLE_FEATURE, "Export Test Plan"],
  ["executor", "/executor", "Executions"],
  ["evidence", "/evidence", "Evidence Vault"],
  ["knowledge", "/knowledge", "Knowledge Hub"],
  ["kanban", "/kanban", "Kanban"],
  ["tools", "/tools", "Toolbox"],
  ["activity", "/activity", "Activity"],
  ["docs", "/docs", "Documentation"],
  ["updates", "/updates", "Updates"],
  ["settings-general", "/settings?tab=general", "Settings", "Local session, no account"],
  ["settings-appearance", "/settings?tab=appearance", "Settings", "Choose how Tevarion looks."],
  ["settings-ai-models", "/settings?tab=ai-models", "Settings", "Ollama Configuration"],
  ["settings-integrations", "/settings?tab=integrations", "Settings", "Test Connection"],
  ["settings-shortcuts", "/settings?tab=shortcuts", "Settings", "Keyboard Shortcuts"],
  ["settings-updates", "/settings?tab=updates", "Settings", "Software Update"],
  ["settings-about", "/settings?tab=about", "Settings", "Copy System Info"],
];

// Waits until the page's heading is `heading` and, when given, its content
// shows `text`.
export function pageReady(app, heading, text) {
  return waitFor(
    () =>
      app.driver.executeScript(
        function (heading, text) {
          const main = document.querySelector("main");
          const h1 = main && main.querySelector("h1");
          return Boolean(h1 && h1.textContent === heading && (!text || main.innerText.includes(text)));
        },
        heading,
        text ?? null,
      ),
    { timeout: 15_000, what: `the page "${heading}"${text ? ` showing "${text}"` : ""}` },
  );
}

// The model's answer for the example requirement: ten cases, two a category.
export const sampleAnalysis = () =>
  fakeAnalysis({ featureName: SAMPLE_FEATURE, module: "Login", categories: ["Functional", "Negative", "Boundary", "Validation", "Security"] });

// Generates the example requirement into a suite through the Generate page, as
// a user does, with `ollama` (a fake already set as the model) answering; gives
// the new suite's id.
export async function generateSampleSuite(app, ollama) {
  ollama.answer(sampleAnalysis());
  await app.driver.get(`${APP_ORIGIN}/generate`);
  await clickButton(app, "View Sample Requirement");
  await clickButton(app, "Use This Example");
  await waitForText(app.driver, "Example loaded. Edit it or generate as-is.");
  // The notice sits over the button, and a pointer resting on it keeps it up.
  await waitFor(async () => (await app.driver.findElements(By.css("[data-sonner-toast]"))).length === 0, { what: "the notice to go" });
  await clickButton(app, "AIGenerate Test Cases");
  const landed = await waitFor(
    async () => {
      const path = await app.driver.executeScript("return location.pathname + location.search");
      return path.startsWith("/results?id=") && path;
    },
    { timeout: 30_000, what: "the new suite's test plan" },
  );
  return new URLSearchParams(landed.split("?")[1]).get("id");
}
