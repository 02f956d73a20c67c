import { describe, expect, test } from "vitest";
import { ALL, applyTestCaseFilters, DEFAULT_TEST_CASE_FILTERS, isFilterActive, sortTestCases, toggleFilterValue, type TestCaseFilters } from "./test-case-filters";
import { makeCase } from "./test-fixtures";

const CASES = [
  makeCase("TC-001", { title: "Login works", category: "Functional", priority: "High", severity: "Minor", automationCandidate: true }),
  makeCase("TC-002", { title: "Bad password", objective: "Rejects LOGIN with a wrong password", category: "Negative", priority: "Low", severity: "Critical" }),
  makeCase("TC-003", { title: "Zip code", category: "Validation", priority: "Medium", severity: "Major" }),
  makeCase("TC-004", { title: "api token", category: "API", priority: "High", severity: "Critical" }),
];

const filters = (change: Partial<TestCaseFilters>): TestCaseFilters => ({ ...DEFAULT_TEST_CASE_FILTERS, ...change });

describe("applyTestCaseFilters", () => {
  test.each([
    { description: "no filter keeps all in order", change: {}, ids: ["TC-001", "TC-002", "TC-003", "TC-004"] },
    { description: "search looks at title and objective, trimmed and in any case", change: { search: "  login " }, ids: ["TC-001", "TC-002"] },
    { description: "search looks at the id", change: { search: "tc-003" }, ids: ["TC-003"] },
    { description: "search looks at the category", change: { search: "negat" }, ids: ["TC-002"] },
    { description: "priority matches exactly", change: { priority: "High" }, ids: ["TC-001", "TC-004"] },
    { description: "severity and category together", change: { severity: "Critical", category: "API" }, ids: ["TC-004"] },
    { description: "automation yes keeps the candidates", change: { automation: "yes" as const }, ids: ["TC-001"] },
    { description: "automation no keeps the others", change: { automation: "no" as const }, ids: ["TC-002", "TC-003", "TC-004"] },
    { description: "search and a filter both apply", change: { search: "login", priority: "Low" }, ids: ["TC-002"] },
  ])("$description", ({ change, ids }) => {
    expect(applyTestCaseFilters(CASES, filters(change)).map((testCase) => testCase.id)).toEqual(ids);
  });
});

test.each([
  { description: "defaults", change: {}, active: false },
  { description: "blank search", change: { search: "   " }, active: false },
  { description: "a search", change: { search: "x" }, active: true },
  { description: "a category", change: { category: "UI" }, active: true },
  { description: "automation", change: { automation: "no" as const }, active: true },
])("isFilterActive: $description", ({ change, active }) => {
  expect(isFilterActive(filters(change))).toBe(active);
});

test("toggleFilterValue sets a value, and the same value again turns it off, leaving the rest", () => {
  const once = toggleFilterValue(filters({ search: "x" }), "priority", "High");
  expect(once).toEqual(filters({ search: "x", priority: "High" }));
  expect(toggleFilterValue(once, "priority", "High").priority).toBe(ALL);
  expect(toggleFilterValue(once, "priority", "Low").priority).toBe("Low");
});

test.each([
  { sort: "priority" as const, ids: ["TC-001", "TC-004", "TC-003", "TC-002"] },
  { sort: "severity" as const, ids: ["TC-002", "TC-004", "TC-003", "TC-001"] },
  { sort: "titleAsc" as const, ids: ["TC-004", "TC-002", "TC-001", "TC-003"] },
  { sort: "titleDesc" as const, ids: ["TC-003", "TC-001", "TC-002", "TC-004"] },
  { sort: "default" as const, ids: ["TC-001", "TC-002", "TC-003", "TC-004"] },
])("sorting by $sort is stable and leaves the input alone", ({ sort, ids }) => {
  expect(sortTestCases(CASES, sort).map((testCase) => testCase.id)).toEqual(ids);
  expect(CASES.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002", "TC-003", "TC-004"]);
});
