// The Executions analyses over 200 completed runs of one 500-case suite:
// per-case trends, flaky detection and risk ranking with its heat map.
import { bench, describe } from "vitest";
import { computeRiskEntries, riskHeatMap } from "@/lib/executions/risk";
import { byStartOldestFirst, computeTestCaseTrends, findFlakyTestsAcrossSuites, passRatePoints } from "@/lib/executions/trends";
import { EXECUTION_RESULTS, type ExecutionRun, type TestCaseExecution } from "@/lib/types/execution";
import type { TestCase, TestSuite } from "@/lib/generation/types";

const testCases: TestCase[] = Array.from({ length: 500 }, (_, i) => ({
  id: `TC-${String(i + 1).padStart(3, "0")}`,
  title: `Checkout case ${i + 1}`,
  objective: "",
  feature: "Checkout",
  module: "Payments",
  requirementReference: "",
  category: "Functional",
  priority: (["High", "Medium", "Low"] as const)[i % 3],
  severity: (["Critical", "Major", "Minor", "Trivial"] as const)[i % 4],
  preconditions: "",
  testData: "",
  steps: ["Pay."],
  expectedResults: "Paid.",
  automationCandidate: false,
  notes: "",
}));
const suite: TestSuite = {
  id: "bench-suite",
  featureName: "Checkout",
  module: "Payments",
  provider: "openai",
  createdAt: "2026-01-01T00:00:00.000Z",
  input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: [] },
  testCases,
};

// A fixed pseudo-random mix of results, so every run of the bench does the same work.
let seed = 7;
const next = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
const runs: ExecutionRun[] = Array.from({ length: 200 }, (_, r) => ({
  id: `run-${r}`,
  suiteId: suite.id,
  name: `Checkout Run ${r + 1}`,
  status: "completed",
  environment: "QA",
  buildVersion: "",
  browserDevice: "",
  tester: "",
  tags: [],
  notes: "",
  startedAt: new Date(Date.UTC(2026, 0, 1) + r * 3_600_000).toISOString(),
  completedAt: null,
  results: Object.fromEntries(
    testCases.map((testCase): [string, TestCaseExecution] => [
      testCase.id,
      {
        testCaseId: testCase.id,
        result: EXECUTION_RESULTS[Math.floor(next() * EXECUTION_RESULTS.length)],
        actualResult: "",
        defectRef: "",
        notes: "",
        stepResults: [],
        evidenceIds: [],
        executedAt: null,
      },
    ]),
  ),
  archivedAt: null,
  deletedAt: null,
})).reverse();

// A figure over an empty result would mean nothing.
if (findFlakyTestsAcrossSuites([suite], runs).length === 0) throw new Error("no flaky case in the bench data");

describe("analyses of 200 runs of a 500-case suite", () => {
  bench(
    "trends + pass rates, flaky detection, risk ranking + heat map   [budget: ≤ 200 ms]",
    () => {
      const ordered = byStartOldestFirst(runs);
      computeTestCaseTrends(testCases, ordered);
      passRatePoints(ordered);
      findFlakyTestsAcrossSuites([suite], runs);
      riskHeatMap(computeRiskEntries([suite], runs));
    },
    { time: 3000, iterations: 10 },
  );
});
