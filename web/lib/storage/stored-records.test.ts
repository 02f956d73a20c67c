import { expect, test } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { makeCase } from "@/lib/suites/test-fixtures";
import { makeSuite } from "./testing/fixtures";
import { completeStoredSuite, readStoredSummary, storedSuiteSummarySchema, storedTestSuiteSchema } from "./stored-records";

test("cases lacking members are completed with a hand-added case's defaults, keeping members this version does not know", () => {
  const stored = makeSuite({ testCases: [{ id: "TC-1", steps: ["Open"], reviewed: true } as never, makeCase("TC-2")] });
  expect(completeStoredSuite(stored).testCases).toEqual([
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
      reviewed: true,
    },
    makeCase("TC-2"),
  ]);
});

test.each([
  { description: "a title of the wrong kind", testCases: [{ id: "TC-1", title: 7 }] },
  { description: "an unknown severity", testCases: [{ id: "TC-1", severity: "Blocker" }] },
  { description: "cases that are no list", testCases: "none" },
])("$description is still refused", ({ testCases }) => {
  const suite = { ...makeSuite(), testCases } as unknown as TestSuite;
  expect(storedTestSuiteSchema.safeParse(suite).success).toBe(false);
  expect(completeStoredSuite(suite)).toBe(suite);
});

test.each([
  { description: "repeated ids", ids: ["TC-1", "TC-1", "TC-2", "TC-1"], expected: ["TC-1", "TC-1-2", "TC-2", "TC-1-3"] },
  { description: "a repeat whose first free name is taken by a later case", ids: ["A", "A", "A-2"], expected: ["A", "A-3", "A-2"] },
  { description: "blank ids", ids: ["", "TC-1", ""], expected: ["TC-2", "TC-1", "TC-3"] },
])("$description get ids of their own, the same on every read", ({ ids, expected }) => {
  const suite = makeSuite({ testCases: ids.map((id) => makeCase(id)) });
  expect(completeStoredSuite(suite).testCases.map((testCase) => testCase.id)).toEqual(expected);
  expect(completeStoredSuite(suite).testCases.map((testCase) => testCase.id)).toEqual(expected);
});

const SUMMARY = { id: "s-1", featureName: "Checkout", module: "Payments", createdAt: "2026-01-01T00:00:00.000Z", deletedAt: null, analyzed: true };
test.each([
  { description: "a whole summary", value: { ...SUMMARY, testCases: [["TC-1", "Pay"]] } },
  { description: "members the record lacks, as SQLite gives them", value: { ...SUMMARY, module: null, deletedAt: "2026-02-01T00:00:00.000Z", testCases: [[null, null], ["TC-2", null]] } },
  { description: "members it does not know", value: { ...SUMMARY, extra: 1, testCases: [] } },
  { description: "no summary at all", value: null },
  { description: "a list", value: [] },
  { description: "a case that was no object", value: { ...SUMMARY, testCases: [null] } },
  { description: "a pair too long", value: { ...SUMMARY, testCases: [["TC-1", "Pay", "more"]] } },
  { description: "an id of the wrong kind", value: { ...SUMMARY, testCases: [[7, "Pay"]] } },
  { description: "cases that are no list", value: { ...SUMMARY, testCases: null } },
  { description: "a flag that is no boolean", value: { ...SUMMARY, analyzed: "true", testCases: [] } },
  { description: "a missing name", value: { ...SUMMARY, featureName: undefined, testCases: [] } },
])("a stored summary is read as its schema reads it: $description", ({ value }) => {
  const checked = storedSuiteSummarySchema.safeParse(value);
  expect(readStoredSummary(value)).toEqual(checked.success ? checked.data : undefined);
});
