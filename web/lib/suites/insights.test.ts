import { describe, expect, test } from "vitest";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { computeSuiteInsights, findDuplicateTitleGroups, titleKey } from "./insights";
import { makeCase } from "./test-fixtures";

describe("computeSuiteInsights", () => {
  test("a suite with every kind of problem lists them in their fixed order with their texts", () => {
    const suite = makeSuite({
      input: { featureName: "Checkout", module: "Payments", userStory: "", acceptanceCriteria: "", testingCategories: ["Functional", "Security", "API"] },
      testCases: [
        makeCase("TC-001", { title: "Login - valid user!", priority: "Medium" }),
        makeCase("TC-002", { title: "login valid user", priority: "Low", testData: "  " }),
        makeCase("TC-003", { title: "Pay", priority: "Medium", category: "Security" }),
        makeCase("TC-004", { title: "PAY", priority: "Medium", preconditions: "" }),
        makeCase("TC-005", { title: "Refund", priority: "Low" }),
      ],
    });
    expect(computeSuiteInsights(suite)).toEqual([
      {
        id: "duplicates",
        tone: "warning",
        title: "2 possible duplicate scenarios",
        description: '4 test cases share a near-identical title (e.g. "Login - valid user!"). Review for consolidation.',
      },
      {
        id: "coverage-gap",
        tone: "warning",
        title: "Missing coverage in 1 requested category",
        description: "API was requested at generation but has no test cases yet.",
      },
      {
        id: "sparse-fields",
        tone: "warning",
        title: "2 test cases missing preconditions or test data",
        description: 'The AI left these fields blank instead of filling them in or explicitly stating "N/A". Review before executing.',
      },
      {
        id: "priority-balance",
        tone: "info",
        title: "No High-priority test cases",
        description: "Every case in this suite is Medium or Low priority. Confirm nothing critical was under-prioritized.",
      },
    ]);
  });

  test.each([
    { description: "an empty suite has none", cases: [], categories: [], ids: [] },
    { description: "a sound suite is healthy", cases: [makeCase("TC-001")], categories: ["Functional" as const], ids: ["healthy"] },
    {
      description: "several missing categories use the plural and 'were'",
      cases: [makeCase("TC-001")],
      categories: ["UI" as const, "API" as const],
      ids: ["coverage-gap"],
      title: "Missing coverage in 2 requested categories",
      text: "UI, API were requested at generation but has no test cases yet.",
    },
    {
      description: "titles that fold to an empty key never match",
      cases: [makeCase("TC-001", { title: "!!!" }), makeCase("TC-002", { title: "???" })],
      categories: [],
      ids: ["healthy"],
    },
  ])("$description", ({ cases, categories, ids, title, text }) => {
    const suite = makeSuite({
      testCases: cases,
      input: { featureName: "x", module: "", userStory: "", acceptanceCriteria: "", testingCategories: categories },
    });
    const insights = computeSuiteInsights(suite);
    expect(insights.map((insight) => insight.id)).toEqual(ids);
    if (title) expect(insights[0]).toMatchObject({ title, description: text });
  });

  test("a suite without a requested-category list has no coverage gap", () => {
    const suite = { ...makeSuite({ testCases: [makeCase("TC-001")] }), input: {} as never };
    expect(computeSuiteInsights(suite).map((insight) => insight.id)).toEqual(["healthy"]);
  });

  test("automation coverage shows only with the feature on, below 30 %", () => {
    const suite = makeSuite({
      input: { featureName: "x", module: "", userStory: "", acceptanceCriteria: "", testingCategories: [] },
      testCases: [makeCase("TC-001", { automationCandidate: true }), makeCase("TC-002"), makeCase("TC-003"), makeCase("TC-004")],
    });
    expect(computeSuiteInsights(suite).map((insight) => insight.id)).toEqual(["healthy"]);
    expect(computeSuiteInsights(suite, true)).toEqual([
      {
        id: "automation-coverage",
        tone: "info",
        title: "Low automation coverage (25%)",
        description: "Only 1 of 4 test cases are flagged as automation candidates. Consider reviewing manual-only cases.",
      },
    ]);
  });
});

test.each([
  { title: "Login - valid user!", key: "login valid user" },
  { title: "  Ünïcode  -- ok ", key: "n code ok" },
  { title: "***", key: "" },
])("titleKey($title) is '$key'", ({ title, key }) => {
  expect(titleKey(title)).toBe(key);
});

test("duplicate groups come in order of first appearance", () => {
  const cases = [makeCase("TC-001", { title: "B" }), makeCase("TC-002", { title: "A" }), makeCase("TC-003", { title: "a" }), makeCase("TC-004", { title: "b!" })];
  expect(findDuplicateTitleGroups(cases).map((group) => group.map((testCase) => testCase.id))).toEqual([
    ["TC-001", "TC-004"],
    ["TC-002", "TC-003"],
  ]);
});
