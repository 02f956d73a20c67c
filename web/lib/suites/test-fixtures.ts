import type { TestCase, TestSuite } from "@/lib/generation/types";

export function makeCase(id: string, overrides: Partial<TestCase> = {}): TestCase {
  return {
    id,
    title: `Case ${id}`,
    objective: "Checks it",
    feature: "Checkout",
    module: "Payments",
    requirementReference: "",
    category: "Functional",
    priority: "High",
    severity: "Major",
    preconditions: "Signed in",
    testData: "Card 4111",
    steps: ["Open", "Pay"],
    expectedResults: "Paid",
    automationCandidate: false,
    notes: "",
    ...overrides,
  };
}

export function makeCases(count: number, width = 3): TestCase[] {
  return Array.from({ length: count }, (_, index) => makeCase(`TC-${String(index + 1).padStart(width, "0")}`));
}

export function withAnalysis(suite: TestSuite, traceability: { acceptanceCriterion: string; testCaseIds: string[] }[]): TestSuite {
  return {
    ...suite,
    analysis: {
      summary: { featureName: suite.featureName, objective: "", primaryActors: [], affectedModules: [], mainWorkflow: "" },
      businessRules: [],
      gaps: [],
      risks: [],
      scenarios: [{ title: "Pay", description: "", category: "Functional" }],
      traceability,
    },
  };
}
