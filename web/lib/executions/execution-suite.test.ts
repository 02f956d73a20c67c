import { expect, test } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase } from "@/lib/suites/test-fixtures";
import { executionSuite } from "./execution-suite";

test("a complete suite is passed through as it is, and the same suite gives the same object", () => {
  const suite = makeSuite({ testCases: [makeCase("TC-001")] });
  expect(executionSuite(suite)).toBe(suite);
  const odd = makeSuite({ testCases: [{ id: "TC-1" } as never] });
  expect(executionSuite(odd)).toBe(executionSuite(odd));
});

test("cases lacking titles, steps or severities, or of the wrong kind, are completed; non-records are dropped", () => {
  const stored = {
    ...makeSuite(),
    featureName: undefined,
    testCases: [
      { id: " TC-1 ", steps: ["Open", 2, null], severity: "Blocker", priority: "Urgent", category: "Smoke", extra: "kept" },
      "TC-2",
      null,
      { id: "TC-1", title: "Same id" },
    ],
  } as unknown as TestSuite;
  const suite = executionSuite(stored);
  expect(suite.featureName).toBe("");
  expect(suite.testCases).toEqual([
    {
      id: "TC-1",
      title: "",
      objective: "",
      feature: "",
      module: "",
      requirementReference: "",
      category: "Functional",
      priority: "Medium",
      severity: "Minor",
      preconditions: "",
      testData: "",
      steps: ["Open"],
      expectedResults: "",
      automationCandidate: false,
      notes: "",
      extra: "kept",
    },
    // Ids stay as stored: results are keyed by them.
    expect.objectContaining({ id: "TC-1", title: "Same id", steps: [], severity: "Minor" }),
  ]);
});

test("a suite whose case list is not a list has no cases", () => {
  expect(executionSuite({ ...makeSuite(), testCases: "none" } as unknown as TestSuite).testCases).toEqual([]);
});
