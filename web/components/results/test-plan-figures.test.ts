import { describe, expect, test } from "vitest";
import type { TestCase } from "@/lib/generation/types";
import {
  gapsClipboardText,
  groupScenarios,
  highestRisk,
  highlightParts,
  missingCoverageTexts,
  nextSort,
  sortTestCaseRows,
  traceabilityCoverage,
  type TableSort,
} from "./test-plan-figures";

const row = (id: string, fields: Partial<TestCase> = {}) => ({ id, category: "Functional", priority: "Medium", severity: "Minor", ...fields }) as TestCase;
const ids = (rows: TestCase[]) => rows.map((r) => r.id);

describe("sorting the test-case table", () => {
  const rows = [
    row("TC-10", { priority: "Low", severity: "Critical", category: "UI" }),
    row("TC-2", { priority: "High", severity: "Trivial", category: "API" }),
    row("TC-1", { priority: "Low", severity: "Major", category: "Security" }),
    row("TC-20", { priority: "High", severity: "Critical", category: "API" }),
  ];
  test.each<{ what: string; sort: TableSort; expected: string[] }>([
    { what: "ids compare by their numbers", sort: { column: "id", direction: "asc" }, expected: ["TC-1", "TC-2", "TC-10", "TC-20"] },
    { what: "descending ids", sort: { column: "id", direction: "desc" }, expected: ["TC-20", "TC-10", "TC-2", "TC-1"] },
    { what: "priority by rank, ties in suite order", sort: { column: "priority", direction: "asc" }, expected: ["TC-2", "TC-20", "TC-10", "TC-1"] },
    { what: "descending keeps ties in suite order", sort: { column: "priority", direction: "desc" }, expected: ["TC-10", "TC-1", "TC-2", "TC-20"] },
    { what: "severity by rank", sort: { column: "severity", direction: "asc" }, expected: ["TC-10", "TC-20", "TC-1", "TC-2"] },
    { what: "category alphabetically", sort: { column: "category", direction: "asc" }, expected: ["TC-2", "TC-20", "TC-1", "TC-10"] },
    { what: "no sort keeps the suite's order", sort: null, expected: ["TC-10", "TC-2", "TC-1", "TC-20"] },
  ])("$what", ({ sort, expected }) => {
    expect(ids(sortTestCaseRows(rows, sort))).toEqual(expected);
  });

  test("a heading cycles ascending, descending, unsorted; another heading starts ascending", () => {
    const first = nextSort(null, "id");
    const second = nextSort(first, "id");
    expect([first, second, nextSort(second, "id")]).toEqual([
      { column: "id", direction: "asc" },
      { column: "id", direction: "desc" },
      null,
    ]);
    expect(nextSort(second, "priority")).toEqual({ column: "priority", direction: "asc" });
  });
});

describe("search highlighting", () => {
  const marked = (text: string, query: string) =>
    highlightParts(text, query)
      .map((part) => (part.match ? `[${part.text}]` : part.text))
      .join("");
  test.each([
    { what: "every occurrence, any case", text: "Login and LOGIN", query: "login", expected: "[Login] and [LOGIN]" },
    { what: "a dot is a dot", text: "v1.2 or v122", query: "1.2", expected: "v[1.2] or v122" },
    { what: "brackets and stars are literal", text: "f(x*) f(xx)", query: "(x*)", expected: "f[(x*)] f(xx)" },
    { what: "the query is trimmed", text: "TC-001", query: "  tc-0 ", expected: "[TC-0]01" },
    { what: "an empty query marks nothing", text: "Pay", query: "   ", expected: "Pay" },
    { what: "no match leaves the text", text: "Pay", query: "x", expected: "Pay" },
  ])("$what", ({ text, query, expected }) => {
    expect(marked(text, query)).toBe(expected);
  });
});

describe("figures of the overview", () => {
  test.each([
    { what: "no entries count as 0 %", entries: [], expected: { entries: 0, covered: 0, percent: 0, testCaseCount: 0 } },
    {
      what: "covered entries and distinct ids",
      entries: [
        { acceptanceCriterion: "a", testCaseIds: ["TC-1", "TC-2"] },
        { acceptanceCriterion: "b", testCaseIds: ["TC-2"] },
        { acceptanceCriterion: "c", testCaseIds: [] },
      ],
      expected: { entries: 3, covered: 2, percent: 67, testCaseCount: 2 },
    },
  ])("traceability coverage: $what", ({ entries, expected }) => {
    expect(traceabilityCoverage(entries)).toEqual(expected);
  });

  test.each([
    { levels: ["Low", "High", "Medium"], expected: "High" },
    { levels: ["Low", "Medium"], expected: "Medium" },
    { levels: ["Low"], expected: "Low" },
    { levels: [], expected: null },
  ] as const)("highest risk of $levels is $expected", ({ levels, expected }) => {
    expect(highestRisk(levels.map((level) => ({ level })))).toBe(expected);
  });

  test.each([
    {
      categories: ["Security"],
      expected: { title: "Missing coverage in 1 requested category", detail: "Security was requested at generation but has no test cases yet." },
    },
    {
      categories: ["API", "UI"],
      expected: { title: "Missing coverage in 2 requested categories", detail: "API, UI were requested at generation but have no test cases yet." },
    },
  ])("banner for $categories", ({ categories, expected }) => {
    expect(missingCoverageTexts(categories)).toEqual(expected);
  });

  test("the gaps go to the clipboard as numbered questions", () => {
    expect(gapsClipboardText("Checkout", ["Which cards?", "Refund limit?"])).toBe(
      "Questions for Checkout — need clarification before testing:\n\n1. Which cards?\n2. Refund limit?",
    );
  });

  test("scenarios group by category in order of first match; a missing category is Other", () => {
    const scenarios = [
      { title: "Pay", description: "card", category: "Functional" },
      { title: "Bad card", description: "declined", category: "Negative" },
      { title: "Old", description: "legacy card", category: undefined },
      { title: "Refund", description: "money back", category: "Functional" },
    ] as never;
    expect(groupScenarios(scenarios, " CARD ").map((g) => [g.category, g.scenarios.map((s) => s.title)])).toEqual([
      ["Functional", ["Pay"]],
      ["Negative", ["Bad card"]],
      ["Other", ["Old"]],
    ]);
    expect(groupScenarios(scenarios, "negative").map((g) => g.category)).toEqual(["Negative"]);
  });
});
