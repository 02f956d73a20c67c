import { z } from "zod";
import {
  levelSchema,
  prioritySchema,
  severitySchema,
  testCaseFormatSchema,
  testCategorySchema,
  testSuiteSchema,
  type Priority,
  type Severity,
  type TestCategory,
  type TestSuite,
} from "@/lib/generation/types";
import { aiProviderIdSchema } from "@/lib/settings/settings";
import type { TestSuiteSummary } from "./types";

// Cases of suites imported by earlier versions or edited by hand may lack
// members: each missing one takes the default of a case added by hand. A
// member of the wrong kind is still a fault. Members this version does not
// know are kept for the next write.
const text = z.string().default("");
// A case with every missing member at a hand-added case's default; imports
// read cases the same way.
export const caseWithDefaultsSchema = z.object({
  id: text,
  title: text,
  objective: text,
  feature: text,
  module: text,
  requirementReference: text,
  category: testCategorySchema.default("Functional"),
  priority: prioritySchema.default("Medium"),
  severity: severitySchema.default("Minor"),
  preconditions: text,
  testData: text,
  steps: z.array(z.string()).default([]),
  expectedResults: text,
  automationCandidate: z.boolean().default(false),
  notes: text,
});
const storedTestCaseSchema = caseWithDefaultsSchema.loose();

// What a stored suite may hold: the record schema, except that suites of
// earlier versions (and of the earlier edition's import) may lack a module,
// which the pages read as optional, and their cases may lack members.
export const storedTestSuiteSchema = testSuiteSchema.extend({
  module: z.string().optional(),
  testCases: z.array(storedTestCaseSchema),
});
type StoredTestCase = z.output<typeof storedTestCaseSchema>;

// A list of a thousand suites is checked once, not again when completed: the
// cases completed by the provider's check of each freshly read record are
// kept for it.
const completedCases = new WeakMap<object, StoredTestCase[]>();
export const storedTestSuiteCheck = {
  // Its data is the suite as stored, which the provider hands on as it is.
  safeParse(value: unknown): z.ZodSafeParseResult<z.input<typeof storedTestSuiteSchema>> {
    let cases = readStoredSuiteCases(value);
    if (!cases) {
      const checked = storedTestSuiteSchema.safeParse(value);
      if (!checked.success) return { success: false, error: checked.error };
      cases = checked.data.testCases;
    }
    completedCases.set(value as object, cases);
    return { success: true, data: value as z.input<typeof storedTestSuiteSchema> };
  },
};

// The suite with its cases completed. Providers refuse rows that do not pass
// the check; anything else is handed on as it is.
export function completeStoredSuite(suite: TestSuite): TestSuite {
  const cases = completedCases.get(suite) ?? readStoredSuiteCases(suite) ?? storedTestSuiteSchema.safeParse(suite).data?.testCases;
  return cases ? { ...suite, testCases: withUniqueIds(cases) } : suite;
}

// Plain data as JSON.parse makes it. Anything else (a class instance, an own
// __proto__ member, which the schema drops from a case) is left to the schema.
export const isPlainRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" &&
  value !== null &&
  Object.getPrototypeOf(value) === Object.prototype &&
  !Object.hasOwn(value, "__proto__");
const isText = (value: unknown): value is string => typeof value === "string";
const isTextOrNull = (value: unknown): value is string | null => value === null || typeof value === "string";
const isOptionalText = (value: unknown) => value === undefined || typeof value === "string";
const isListOf = (value: unknown, isItem: (item: unknown) => boolean) => {
  if (!Array.isArray(value)) return false;
  for (let i = 0; i < value.length; i++) if (!isItem(value[i])) return false;
  return true;
};
const isTextList = (value: unknown) => isListOf(value, isText);
// The schema gives a list of its own, not the stored one.
export const copyTextList = (value: unknown): string[] | undefined => {
  if (!Array.isArray(value)) return undefined;
  const copy = new Array<string>(value.length);
  for (let i = 0; i < value.length; i++) {
    const item: unknown = value[i];
    if (typeof item !== "string") return undefined;
    copy[i] = item;
  }
  return copy;
};
const oneOf = (schema: { options: readonly string[] }): ReadonlySet<unknown> => new Set(schema.options);
const PROVIDERS = oneOf(aiProviderIdSchema);
const CATEGORIES = oneOf(testCategorySchema);
const LEVELS = oneOf(levelSchema);
const PRIORITIES = oneOf(prioritySchema);
const SEVERITIES = oneOf(severitySchema);
const FORMATS = oneOf(testCaseFormatSchema);
const CASE_ORDER = Object.keys(caseWithDefaultsSchema.shape);
const CASE_MEMBERS: ReadonlySet<string> = new Set(CASE_ORDER);

// storedTestSuiteSchema written out, as readStoredSummary below is: a list of
// a thousand suites of twenty cases took the schema some 35 ms warm and far
// more on a fresh page, and a suite of ten thousand cases is read the same
// way. It refuses whatever the schema refuses, and gives the cases as the
// schema completes them: its members in its order with each missing one at
// its default, then unknown ones as the case holds them. Undefined where the
// schema may refuse the suite (or the value is more than plain data): the
// schema then decides, and names the fault.
export function readStoredSuiteCases(value: unknown): StoredTestCase[] | undefined {
  if (!isPlainRecord(value)) return undefined;
  const { id, featureName, module, provider, model, createdAt, input, testCases, analysis, generationDurationMs, deletedAt } = value;
  if (!isText(id) || !isText(featureName) || !isOptionalText(module) || !PROVIDERS.has(provider) || !isOptionalText(model)) return undefined;
  if (!isText(createdAt) || !isSuiteInput(input) || (analysis !== undefined && !isSuiteAnalysis(analysis))) return undefined;
  if (generationDurationMs !== undefined && !(typeof generationDurationMs === "number" && Number.isFinite(generationDurationMs))) return undefined;
  if (deletedAt !== undefined && deletedAt !== null && !isText(deletedAt)) return undefined;
  if (!Array.isArray(testCases)) return undefined;
  const cases = new Array<StoredTestCase>(testCases.length);
  for (let i = 0; i < testCases.length; i++) {
    const testCase = completeCase(testCases[i]);
    if (!testCase) return undefined;
    cases[i] = testCase;
  }
  return cases;
}

function isSuiteInput(value: unknown): boolean {
  if (!isPlainRecord(value)) return false;
  const { featureName, module, requirementRef, userStory, acceptanceCriteria, businessRules, additionalContext } = value;
  const { apiDocumentation, uiNotes, testingCategories, testCaseFormat } = value;
  return (
    isText(featureName) &&
    isText(module) &&
    isOptionalText(requirementRef) &&
    isText(userStory) &&
    isText(acceptanceCriteria) &&
    isOptionalText(businessRules) &&
    isOptionalText(additionalContext) &&
    isOptionalText(apiDocumentation) &&
    isOptionalText(uiNotes) &&
    isListOf(testingCategories, (category) => CATEGORIES.has(category)) &&
    (testCaseFormat === undefined || FORMATS.has(testCaseFormat))
  );
}

function isSuiteAnalysis(value: unknown): boolean {
  if (!isPlainRecord(value) || !isPlainRecord(value.summary)) return false;
  const { featureName, objective, primaryActors, affectedModules, mainWorkflow } = value.summary;
  if (!isText(featureName) || !isText(objective) || !isTextList(primaryActors) || !isTextList(affectedModules) || !isText(mainWorkflow)) return false;
  return (
    isTextList(value.businessRules) &&
    isTextList(value.gaps) &&
    isListOf(value.risks, isSuiteRisk) &&
    isListOf(value.scenarios, isScenario) &&
    isListOf(value.traceability, isTraceabilityEntry)
  );
}

function isSuiteRisk(value: unknown): boolean {
  if (!isPlainRecord(value)) return false;
  const { area, level, explanation, likelihood, impact, mitigation } = value;
  return (
    isText(area) &&
    LEVELS.has(level) &&
    isText(explanation) &&
    (likelihood === undefined || LEVELS.has(likelihood)) &&
    (impact === undefined || LEVELS.has(impact)) &&
    isOptionalText(mitigation)
  );
}

function isScenario(value: unknown): boolean {
  return isPlainRecord(value) && isText(value.title) && isText(value.description) && CATEGORIES.has(value.category);
}

function isTraceabilityEntry(value: unknown): boolean {
  return isPlainRecord(value) && isText(value.acceptanceCriterion) && isTextList(value.testCaseIds);
}

// A member that is missing or holds undefined takes its default, as with the
// schema's defaults.
function completeCase(value: unknown): StoredTestCase | undefined {
  if (!isPlainRecord(value)) return undefined;
  const { id = "", title = "", objective = "", feature = "", module = "", requirementReference = "" } = value;
  const { category = "Functional", priority = "Medium", severity = "Minor", preconditions = "", testData = "" } = value;
  const { steps = [], expectedResults = "", automationCandidate = false, notes = "" } = value;
  if (!isText(id) || !isText(title) || !isText(objective) || !isText(feature) || !isText(module) || !isText(requirementReference)) return undefined;
  if (!CATEGORIES.has(category) || !PRIORITIES.has(priority) || !SEVERITIES.has(severity)) return undefined;
  if (!isText(preconditions) || !isText(testData) || !isText(expectedResults) || typeof automationCandidate !== "boolean" || !isText(notes)) return undefined;
  const stepList = copyTextList(steps);
  if (!stepList) return undefined;
  const completed: StoredTestCase = {
    id,
    title,
    objective,
    feature,
    module,
    requirementReference,
    category: category as TestCategory,
    priority: priority as Priority,
    severity: severity as Severity,
    preconditions,
    testData,
    steps: stepList,
    expectedResults,
    automationCandidate,
    notes,
  };
  // for...in, as the schema walks unknown members: inherited enumerable ones
  // too. Cases this version wrote hold the members in the schema's order,
  // which spares most of the lookups.
  let at = 0;
  for (const key in value) {
    if (key !== CASE_ORDER[at++] && !CASE_MEMBERS.has(key)) completed[key] = value[key];
  }
  return completed;
}

// A summary as SQLite makes it from a stored record (see suiteSummarySql):
// null stands for a member the record lacks, and a case that is no object
// is null, which fails the check as the record's own check would.
const missingText = z
  .string()
  .nullable()
  .transform((value) => value ?? "");
export const storedSuiteSummarySchema = z.object({
  id: z.string(),
  featureName: z.string(),
  module: z
    .string()
    .nullable()
    .transform((value) => value ?? undefined),
  createdAt: z.string(),
  deletedAt: z.string().nullable(),
  analyzed: z.boolean(),
  testCases: z.array(z.tuple([missingText, missingText]).transform(([id, title]) => ({ id, title }))),
});

// storedSuiteSummarySchema written out: every page load that lists suites
// checks a thousand summaries of twenty cases, which the schema takes some
// 50 ms to do before the engine has warmed up to it, and these loops a few.
// The same rules and the same result; undefined for a summary the schema
// refuses.
export function readStoredSummary(value: unknown): TestSuiteSummary | undefined {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const { id, featureName, module, createdAt, deletedAt, analyzed, testCases } = value as Record<string, unknown>;
  if (!isText(id) || !isText(featureName) || !isTextOrNull(module) || !isText(createdAt)) return undefined;
  if (!isTextOrNull(deletedAt) || typeof analyzed !== "boolean" || !Array.isArray(testCases)) return undefined;
  const headings: TestSuiteSummary["testCases"] = new Array(testCases.length);
  for (let i = 0; i < testCases.length; i++) {
    const pair: unknown = testCases[i];
    if (!Array.isArray(pair) || pair.length !== 2 || !isTextOrNull(pair[0]) || !isTextOrNull(pair[1])) return undefined;
    headings[i] = { id: pair[0] ?? "", title: pair[1] ?? "" };
  }
  return { id, featureName, module: module ?? undefined, createdAt, deletedAt, analyzed, testCases: headings };
}

// The summary of the suite completeStoredSuite gives: the same case ids. One
// whose ids are already unique is handed on as it is.
export function completeStoredSummary(summary: TestSuiteSummary): TestSuiteSummary {
  const testCases = withUniqueIds(summary.testCases);
  return testCases === summary.testCases ? summary : { ...summary, testCases };
}

// Runs key their results by case id, so a blank or repeated id (a suite
// edited by hand) gets one of its own: "<id>-2", "-3", … in list order, the
// same on every read, so results recorded against it hold until the next
// write stores it.
// A page load checks a thousand suites' ids before the engine has optimised
// anything, and there a Set costs many times a plain loop: a suite of a
// usual size has its ids compared pairwise.
const PAIRWISE_MOST = 48;

function idsAreUnique(cases: readonly { id: string }[]): boolean {
  const count = cases.length;
  if (count > PAIRWISE_MOST) {
    const seen = new Set<string>();
    for (let i = 0; i < count; i++) {
      const id = cases[i].id;
      if (id === "" || seen.has(id)) return false;
      seen.add(id);
    }
    return true;
  }
  for (let i = 0; i < count; i++) {
    const id = cases[i].id;
    if (id === "") return false;
    for (let j = 0; j < i; j++) if (cases[j].id === id) return false;
  }
  return true;
}

// The same list when every id is already unique, as nearly always.
function withUniqueIds<T extends { id: string }>(cases: T[]): T[] {
  if (idsAreUnique(cases)) return cases;
  const taken = new Set(cases.map((testCase) => testCase.id));
  const seen = new Set<string>();
  return cases.map((testCase) => {
    if (testCase.id !== "" && !seen.has(testCase.id)) {
      seen.add(testCase.id);
      return testCase;
    }
    const base = testCase.id || "TC";
    let n = 2;
    while (taken.has(`${base}-${n}`)) n++;
    const id = `${base}-${n}`;
    taken.add(id);
    seen.add(id);
    return { ...testCase, id };
  });
}

// Settings records are completed where they are used, field by field, so a
// stored one need only be an object.
export const storedSettingsSchema = z.looseObject({});
