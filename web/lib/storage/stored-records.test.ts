import { expect, test } from "vitest";
import { schemaIssueText } from "@/lib/error-message";
import type { TestSuite } from "@/lib/generation/types";
import { makeCase, withAnalysis } from "@/lib/suites/test-fixtures";
import { makeSuite } from "./testing/fixtures";
import {
  caseWithDefaultsSchema,
  completeStoredSuite,
  readStoredSuiteCases,
  readStoredSummary,
  storedSuiteSummarySchema,
  storedTestSuiteCheck,
  storedTestSuiteSchema,
} from "./stored-records";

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

const LONG = Array.from({ length: 200 }, (_, n) => `C-${n + 1}`);

test("a long list of unique ids is kept as it is", () => {
  const suite = makeSuite({ testCases: LONG.map((id) => makeCase(id)) });
  expect(completeStoredSuite(suite).testCases.map((testCase) => testCase.id)).toEqual(LONG);
});

test.each([
  { description: "repeated ids", ids: ["TC-1", "TC-1", "TC-2", "TC-1"], expected: ["TC-1", "TC-1-2", "TC-2", "TC-1-3"] },
  { description: "a repeat whose first free name is taken by a later case", ids: ["A", "A", "A-2"], expected: ["A", "A-3", "A-2"] },
  { description: "blank ids", ids: ["", "TC-1", ""], expected: ["TC-2", "TC-1", "TC-3"] },
  // Long lists are checked another way than short ones.
  { description: "a repeat at the end of a long list", ids: [...LONG, "C-1"], expected: [...LONG, "C-1-2"] },
  { description: "a blank id at the end of a long list", ids: [...LONG, ""], expected: [...LONG, "TC-2"] },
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

const without = (record: object, key: string): Record<string, unknown> => {
  const copy: Record<string, unknown> = { ...record };
  delete copy[key];
  return copy;
};
const stored = (overrides: Record<string, unknown> = {}) => ({ ...makeSuite({ testCases: [makeCase("TC-1")] }), ...overrides });
const RISK = { area: "Card", level: "High", explanation: "Declines", likelihood: "Low", impact: "Medium", mitigation: "Retry" };
const ANALYSIS = { ...withAnalysis(makeSuite(), [{ acceptanceCriterion: "Pays", testCaseIds: ["TC-1"] }]).analysis!, risks: [RISK] };
const FULL_INPUT = {
  ...makeSuite().input,
  requirementRef: "REQ-1",
  businessRules: "One card",
  additionalContext: "",
  apiDocumentation: "POST /pay",
  uiNotes: "",
  testCaseFormat: "gherkin",
};
// Entries keep the order of members and the ones holding undefined, which
// toStrictEqual alone would not compare by order and JSON would drop.
const entriesOf = (cases: object[] | undefined) => cases?.map((testCase) => Object.entries(testCase));

test.each([
  {
    description: "a complete suite",
    value: stored({ model: "m-1", input: FULL_INPUT, analysis: ANALYSIS, generationDurationMs: 1200, deletedAt: "2026-02-01T00:00:00.000Z" }),
  },
  { description: "a suite lacking every optional member", value: without(stored(), "module") },
  { description: "optional members holding undefined, and a deletion not made", value: stored({ module: undefined, model: undefined, analysis: undefined, deletedAt: null }) },
  { description: "no cases", value: stored({ testCases: [] }) },
  { description: "unknown members of the suite, its input and its analysis", value: stored({ extra: 1, input: { ...FULL_INPUT, extra: [] }, analysis: { ...ANALYSIS, extra: {} } }) },
  {
    description: "an analysis whose risks lack their later members and whose lists are empty",
    value: stored({ analysis: { ...ANALYSIS, risks: [RISK, { area: "Card", level: "Low", explanation: "" }], scenarios: [], traceability: [] } }),
  },
  ...Object.keys(caseWithDefaultsSchema.shape).map((member) => ({
    description: `a case lacking ${member}`,
    value: stored({ testCases: [without(makeCase("TC-1"), member), makeCase("TC-2")] }),
  })),
  { description: "a case with no members at all", value: stored({ testCases: [{}] }) },
  { description: "members holding undefined", value: stored({ testCases: [{ ...makeCase("TC-1"), title: undefined, steps: undefined, category: undefined }] }) },
  {
    description: "unknown members, before and after known ones, one named by a number, one undefined",
    value: stored({ testCases: [{ reviewed: { by: "Ann" }, id: "TC-1", 7: "seven", title: "Pay", tag: undefined, notes: "n" }] }),
  },
  { description: "repeated and blank ids", value: stored({ testCases: [makeCase("TC-1"), makeCase("TC-1"), makeCase(""), { title: "No id" }] }) },
])("the written-out check completes $description as the schema does", ({ value }) => {
  const schema = storedTestSuiteSchema.safeParse(value);
  expect(schema.success).toBe(true);
  const cases = readStoredSuiteCases(value);
  expect(entriesOf(cases)).toStrictEqual(entriesOf(schema.data?.testCases));
  expect(JSON.stringify(cases)).toBe(JSON.stringify(schema.data?.testCases));
  expect(storedTestSuiteCheck.safeParse(value)).toEqual({ success: true, data: value });
});

const CASE = makeCase("TC-1");
test.each([
  { description: "no suite at all", value: null, at: "" },
  { description: "a list", value: [], at: "" },
  { description: "an id of the wrong kind", value: stored({ id: 7 }), at: "id" },
  { description: "a missing name", value: without(stored(), "featureName"), at: "featureName" },
  { description: "a module that is null", value: stored({ module: null }), at: "module" },
  { description: "an unknown provider", value: stored({ provider: "mistral" }), at: "provider" },
  { description: "a model of the wrong kind", value: stored({ model: 4 }), at: "model" },
  { description: "a missing creation time", value: without(stored(), "createdAt"), at: "createdAt" },
  { description: "a duration given as text", value: stored({ generationDurationMs: "5" }), at: "generationDurationMs" },
  { description: "a duration that is no number", value: stored({ generationDurationMs: Number.NaN }), at: "generationDurationMs" },
  { description: "an endless duration", value: stored({ generationDurationMs: Number.POSITIVE_INFINITY }), at: "generationDurationMs" },
  { description: "a deletion time of the wrong kind", value: stored({ deletedAt: 0 }), at: "deletedAt" },
  { description: "no input", value: without(stored(), "input"), at: "input" },
  { description: "an input lacking its story", value: stored({ input: without(FULL_INPUT, "userStory") }), at: "input.userStory" },
  { description: "an unknown category asked for", value: stored({ input: { ...FULL_INPUT, testingCategories: ["Smoke"] } }), at: "input.testingCategories.0" },
  { description: "an unknown case format", value: stored({ input: { ...FULL_INPUT, testCaseFormat: "bdd" } }), at: "input.testCaseFormat" },
  { description: "optional input notes that are null", value: stored({ input: { ...FULL_INPUT, uiNotes: null } }), at: "input.uiNotes" },
  { description: "an analysis that is null", value: stored({ analysis: null }), at: "analysis" },
  { description: "an analysis lacking its summary", value: stored({ analysis: without(ANALYSIS, "summary") }), at: "analysis.summary" },
  { description: "actors that are no list", value: stored({ analysis: { ...ANALYSIS, summary: { ...ANALYSIS.summary, primaryActors: "Buyer" } } }), at: "analysis.summary.primaryActors" },
  { description: "an unknown risk level", value: stored({ analysis: { ...ANALYSIS, risks: [{ ...RISK, level: "Severe" }] } }), at: "analysis.risks.0.level" },
  { description: "a risk likelihood that is null", value: stored({ analysis: { ...ANALYSIS, risks: [{ ...RISK, likelihood: null }] } }), at: "analysis.risks.0.likelihood" },
  { description: "an unknown risk impact", value: stored({ analysis: { ...ANALYSIS, risks: [{ ...RISK, impact: "Huge" }] } }), at: "analysis.risks.0.impact" },
  { description: "a mitigation of the wrong kind", value: stored({ analysis: { ...ANALYSIS, risks: [{ ...RISK, mitigation: 1 }] } }), at: "analysis.risks.0.mitigation" },
  { description: "an unknown scenario category", value: stored({ analysis: { ...ANALYSIS, scenarios: [{ title: "", description: "", category: "Smoke" }] } }), at: "analysis.scenarios.0.category" },
  { description: "traced ids that are no list", value: stored({ analysis: { ...ANALYSIS, traceability: [{ acceptanceCriterion: "", testCaseIds: "TC-1" }] } }), at: "analysis.traceability.0.testCaseIds" },
  { description: "no cases", value: without(stored(), "testCases"), at: "testCases" },
  { description: "cases that are no list", value: stored({ testCases: { 0: CASE } }), at: "testCases" },
  { description: "a case that is null", value: stored({ testCases: [CASE, null] }), at: "testCases.1" },
  { description: "a case that is a list", value: stored({ testCases: [[]] }), at: "testCases.0" },
  { description: "a case that is text", value: stored({ testCases: ["TC-1"] }), at: "testCases.0" },
  { description: "an id that is null, which takes no default", value: stored({ testCases: [{ ...CASE, id: null }] }), at: "testCases.0.id" },
  { description: "a title of the wrong kind", value: stored({ testCases: [{ ...CASE, title: 7 }] }), at: "testCases.0.title" },
  { description: "a category in the wrong case", value: stored({ testCases: [{ ...CASE, category: "functional" }] }), at: "testCases.0.category" },
  { description: "an unknown priority", value: stored({ testCases: [{ ...CASE, priority: "Urgent" }] }), at: "testCases.0.priority" },
  { description: "an unknown severity", value: stored({ testCases: [{ ...CASE, severity: "Blocker" }] }), at: "testCases.0.severity" },
  { description: "steps that are no list", value: stored({ testCases: [{ ...CASE, steps: "Open" }] }), at: "testCases.0.steps" },
  { description: "a step of the wrong kind", value: stored({ testCases: [{ ...CASE, steps: ["Open", 2] }] }), at: "testCases.0.steps.1" },
  { description: "a flag given as text", value: stored({ testCases: [{ ...CASE, automationCandidate: "yes" }] }), at: "testCases.0.automationCandidate" },
  { description: "a fault in a later case only", value: stored({ testCases: [CASE, CASE, { ...CASE, notes: false }] }), at: "testCases.2.notes" },
])("the check refuses $description with the schema's own fault", ({ value, at }) => {
  const schema = storedTestSuiteSchema.safeParse(value);
  expect(schema.success).toBe(false);
  const checked = storedTestSuiteCheck.safeParse(value);
  expect(checked.success).toBe(false);
  expect(schemaIssueText(checked.error!)).toBe(schemaIssueText(schema.error!));
  expect(schemaIssueText(checked.error!).startsWith(at === "" ? "Invalid input" : `${at}: `)).toBe(true);
  expect(completeStoredSuite(value as TestSuite)).toBe(value);
});

test("each completed case holds steps of its own, as the schema gives them", () => {
  const steps = ["Open"];
  const cases = readStoredSuiteCases(stored({ testCases: [{ id: "TC-1" }, { id: "TC-2" }, { id: "TC-3", steps }] }))!;
  expect(cases.map((testCase) => testCase.steps)).toEqual([[], [], ["Open"]]);
  expect(new Set([steps, ...cases.map((testCase) => testCase.steps)]).size).toBe(4);
});

// What the written-out check does not vouch for, the schema decides.
test.each([
  { description: "a case with a member named __proto__", value: stored({ testCases: [JSON.parse('{"id":"TC-1","__proto__":{"title":"x"},"note":1}')] }) },
  { description: "a suite with a member named __proto__", value: { ...stored(), ...JSON.parse('{"__proto__":1}') } },
  { description: "a case of no plain kind", value: stored({ testCases: [Object.assign(Object.create(null), makeCase("TC-1"))] }) },
  { description: "an input of no plain kind", value: stored({ input: Object.assign(new (class Input {})(), FULL_INPUT) }) },
])("$description is left to the schema, which completes it", ({ value }) => {
  const schema = storedTestSuiteSchema.safeParse(value);
  expect(schema.success).toBe(true);
  expect(readStoredSuiteCases(value)).toBeUndefined();
  expect(storedTestSuiteCheck.safeParse(value).success).toBe(true);
  const completed = completeStoredSuite(value as TestSuite).testCases;
  expect(entriesOf(completed)).toStrictEqual(entriesOf(schema.data?.testCases));
});
