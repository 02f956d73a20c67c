// Export of one 500-case suite with a full analysis: the workbook (built and
// written to bytes), the Test Plan PDF (every page drawn and serialised) and
// the Execution Summary Report of a run over all 500 cases.
import { bench, describe } from "vitest";
import { buildExportFile } from "@/lib/exports/export-suites";
import { buildTestPlanPdf } from "@/lib/exports/test-plan-pdf";
import { buildExecutionReportPdf } from "@/lib/executions/summary-report";
import { TEST_CATEGORIES, type TestCase, type TestSuite } from "@/lib/generation/types";
import { EXECUTION_RESULTS, type ExecutionRun } from "@/lib/types/execution";

const testCases: TestCase[] = Array.from({ length: 500 }, (_, i) => ({
  id: `TC-${String(i + 1).padStart(3, "0")}`,
  title: `Checkout case ${i + 1}: the shopper pays with a saved card and sees the receipt`,
  objective: "The order is paid and confirmed.",
  feature: "Checkout",
  module: "Payments",
  requirementReference: i % 5 === 0 ? `REQ-${i}` : "",
  category: TEST_CATEGORIES[i % TEST_CATEGORIES.length],
  priority: (["High", "Medium", "Low"] as const)[i % 3],
  severity: (["Critical", "Major", "Minor", "Trivial"] as const)[i % 4],
  preconditions: "A shopper with a saved card is signed in.",
  testData: "Card 4111 1111 1111 1111",
  steps: ["Open the basket.", "Press Checkout.", "Choose the saved card.", "Confirm the payment."],
  expectedResults: "The receipt shows the order number and the amount.",
  automationCandidate: i % 2 === 0,
  notes: "",
}));

const suite: TestSuite = {
  id: "bench-suite",
  featureName: "Checkout",
  module: "Payments",
  provider: "openai",
  model: "gpt-bench",
  createdAt: "2026-03-04T09:05:00.000Z",
  generationDurationMs: 42_000,
  input: { featureName: "Checkout", module: "Payments", userStory: "As a shopper I pay.", acceptanceCriteria: "", testingCategories: [] },
  testCases,
  analysis: {
    summary: { featureName: "Checkout", objective: "Pay for a basket.", primaryActors: ["Shopper"], affectedModules: ["Payments"], mainWorkflow: "Basket, pay, receipt." },
    businessRules: Array.from({ length: 10 }, (_, i) => `Rule ${i + 1} applies to every payment.`),
    gaps: Array.from({ length: 5 }, (_, i) => `Gap ${i + 1} is open.`),
    risks: Array.from({ length: 6 }, (_, i) => ({ area: `Area ${i}`, level: "High", explanation: "Payments may fail.", likelihood: "Medium", impact: "High", mitigation: "Retry." })),
    scenarios: Array.from({ length: 12 }, (_, i) => ({ title: `Scenario ${i + 1}`, description: "The shopper pays in another way.", category: "Functional" })),
    traceability: Array.from({ length: 20 }, (_, i) => ({
      acceptanceCriterion: `Criterion ${i + 1}: the payment step handles case ${i + 1}`,
      testCaseIds: testCases.slice(i * 25, i * 25 + 25).map((testCase) => testCase.id),
    })),
  },
};

// Every case has a result, every fourth a defect and notes.
const run: ExecutionRun = {
  id: "bench-run",
  suiteId: suite.id,
  name: "Checkout Run 1",
  status: "completed",
  environment: "QA",
  buildVersion: "2.4.0",
  browserDevice: "Firefox 130",
  tester: "Bench",
  tags: [],
  notes: "Nightly regression over the whole suite.\nTwo payment providers were slow.",
  startedAt: "2026-03-04T09:05:00.000Z",
  completedAt: "2026-03-04T11:40:00.000Z",
  results: Object.fromEntries(
    testCases.map((testCase, i) => [
      testCase.id,
      {
        testCaseId: testCase.id,
        result: EXECUTION_RESULTS[i % EXECUTION_RESULTS.length],
        actualResult: "",
        defectRef: i % 4 === 0 ? `BUG-${i}` : "",
        notes: i % 4 === 0 ? "The receipt took a few seconds to appear." : "",
        stepResults: [],
        evidenceIds: [],
        executedAt: "2026-03-04T10:00:00.000Z",
      },
    ]),
  ),
  archivedAt: null,
  deletedAt: null,
};

// A figure for a build that failed would mean nothing.
for (const blob of [(await buildExportFile(suite, "excel")).blob, await buildTestPlanPdf(suite), await buildExecutionReportPdf(run, suite)]) {
  if (blob.size < 10_000) throw new Error(`export too small: ${blob.size} bytes`);
}

describe("export of a 500-case suite", () => {
  bench("Excel workbook   [budget: ≤ 2 s]", async () => {
    await buildExportFile(suite, "excel");
  }, { time: 5000, iterations: 5 });
  bench("Test Plan PDF   [budget: ≤ 4 s]", async () => {
    await buildTestPlanPdf(suite);
  }, { time: 5000, iterations: 5 });
  bench("Execution Summary Report PDF of a 500-case run   [budget: < 4 s]", async () => {
    await buildExecutionReportPdf(run, suite);
  }, { time: 5000, iterations: 5 });
});
