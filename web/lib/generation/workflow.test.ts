import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { fakeAnalysis } from "../../../tests/fakes/model-chat.mjs";
import { startFakeModelApi, type FakeModelApi } from "../../../tests/fakes/model-api.mjs";
import { mergeFollowUp } from "./merge";
import { EMPTY_GENERATE_FORM, type GenerateForm, type TestCase, type TestSuite } from "./types";
import {
  draftBugReport,
  generateAdditionalCategoryCoverage,
  reviewTestCaseAccuracy,
  runGenerateQaAnalysis,
} from "./workflow";

// Web mode against the fake server: every model request is one queued reply.
let api: FakeModelApi;
const settings: AppSettings = { ...DEFAULT_SETTINGS, activeProvider: "openai", openai: { apiKey: "k", model: "" } };

beforeAll(async () => {
  api = await startFakeModelApi();
});
afterAll(() => api.close());
beforeEach(() => {
  api.requests.length = 0;
  api.clear();
  vi.stubEnv("NEXT_PUBLIC_API_BASE_URL", api.origin);
});
afterEach(() => vi.unstubAllEnvs());

const form: GenerateForm = {
  ...EMPTY_GENERATE_FORM,
  featureName: "Login",
  module: "Auth",
  acceptanceCriteria: "- Valid login works\n- Wrong password is rejected",
  testingCategories: ["Functional", "Negative"],
};
const CRITERIA = ["Valid login works", "Wrong password is rejected"];

type Answer = ReturnType<typeof fakeAnalysis>;
const answerWith = (cases: [id: string, category: string, title: string][], traceability: [string, string[]][] = []): Answer => {
  const base = fakeAnalysis({ featureName: "Login", categories: ["Functional"], casesPerCategory: 1 });
  const template = base.testCases[0];
  return {
    ...base,
    scenarios: [],
    testCases: cases.map(([id, category, title]) => ({ ...template, id, category, title, steps: ["1. Open", "Step 2: Submit", "steps"] })),
    traceability: traceability.map(([acceptanceCriterion, testCaseIds]) => ({ acceptanceCriterion, testCaseIds })),
  };
};
const ids = (cases: { id: string }[]) => cases.map((testCase) => testCase.id);
const generateInputs = () => api.calls().map((call) => call.json.input);

describe("runGenerateQaAnalysis", () => {
  test("an answer covering every category is one request and keeps the model's ids", async () => {
    api.answer("/api/generate", answerWith([["TC-010", "Functional", "A"], ["TC-011", "Negative", "B"]], [[CRITERIA[0], ["TC-010"]], [CRITERIA[1], ["TC-011"]]]));
    const result = await runGenerateQaAnalysis(form, settings);
    expect(ids(result.testCases)).toEqual(["TC-010", "TC-011"]);
    expect(result.testCases[0].steps).toEqual(["Open", "Submit"]);
    expect(api.calls()).toHaveLength(1);
    expect(generateInputs()[0]).toEqual(form);
  });

  test("a follow-up is numbered after the first answer, merged and the whole list renumbered", async () => {
    api.answer("/api/generate", answerWith([["TC-004", "Functional", "Login works"], ["TC-007", "Functional", "Login remembers email"]], [[CRITERIA[0], ["TC-004", "TC-007"]], [CRITERIA[1], []]]));
    api.answer(
      "/api/generate",
      answerWith(
        [["TC-001", "Negative", "Wrong password rejected"], ["TC-002", "Negative", "login WORKS!"], ["TC-003", "Negative", "Locked account rejected"]],
        [[CRITERIA[1], ["TC-001", "TC-002", "TC-003"]], [CRITERIA[0], ["TC-002"]]],
      ),
    );
    const result = await runGenerateQaAnalysis(form, settings);

    const followUp = generateInputs()[1];
    expect(followUp.testingCategories).toEqual(["Negative"]);
    expect(followUp.existingTestCaseTitles).toEqual(["Login works", "Login remembers email"]);
    // The follow-up's cases became TC-008..TC-010 and its duplicate title
    // (TC-009) went, so the merged list reads TC-001 onwards.
    expect(result.testCases.map((testCase) => [testCase.id, testCase.title])).toEqual([
      ["TC-001", "Login works"],
      ["TC-002", "Login remembers email"],
      ["TC-003", "Wrong password rejected"],
      ["TC-004", "Locked account rejected"],
    ]);
    expect(result.traceability).toEqual([
      { acceptanceCriterion: CRITERIA[0], testCaseIds: ["TC-001", "TC-002"] },
      { acceptanceCriterion: CRITERIA[1], testCaseIds: ["TC-003", "TC-004"] },
    ]);
    expect(api.calls()).toHaveLength(2);
  });

  test("at most two follow-ups; a failing second one leaves the first one's merge", async () => {
    const threeCategories = { ...form, testingCategories: ["Functional", "Negative", "Security"] as GenerateForm["testingCategories"] };
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "A"]]));
    api.answer("/api/generate", answerWith([["TC-001", "Negative", "B"]]));
    api.fail(500, "Model overloaded");
    const result = await runGenerateQaAnalysis(threeCategories, settings);
    expect(result.testCases.map((testCase) => [testCase.id, testCase.category])).toEqual([
      ["TC-001", "Functional"],
      ["TC-002", "Negative"],
    ]);
    expect(generateInputs().map((input) => input.testingCategories)).toEqual([
      ["Functional", "Negative", "Security"],
      ["Negative", "Security"],
      ["Security"],
    ]);
  });

  test("answers that never cover a category stop after the second follow-up", async () => {
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "A"]]));
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "B"]]));
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "C"]]));
    api.answer("/api/generate", answerWith([["TC-001", "Negative", "never asked for"]]));
    const result = await runGenerateQaAnalysis(form, settings);
    expect(api.calls()).toHaveLength(3);
    expect(ids(result.testCases)).toEqual(["TC-001", "TC-002", "TC-003"]);
  });

  test("an answer that fails validation in a follow-up ends the rounds silently", async () => {
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "A"]]));
    api.answer("/api/generate", { ...answerWith([["TC-001", "Negative", "B"]]), gaps: "not a list" });
    const result = await runGenerateQaAnalysis(form, settings);
    expect(ids(result.testCases)).toEqual(["TC-001"]);
  });

  test("a failing first request fails the generation with its error", async () => {
    api.fail(401, "Invalid API key");
    await expect(runGenerateQaAnalysis(form, settings)).rejects.toThrow(new Error("Invalid API key"));
  });

  test("a cancel during a follow-up fails with the abort error and returns nothing", async () => {
    api.answer("/api/generate", answerWith([["TC-001", "Functional", "A"]]));
    api.answer("/api/generate", answerWith([["TC-001", "Negative", "B"]]), { delayMs: 3000 });
    const controller = new AbortController();
    const stored: unknown[] = [];
    const run = runGenerateQaAnalysis(form, settings, controller.signal).then((result) => stored.push(result));
    await vi.waitFor(() => expect(api.calls()).toHaveLength(2));
    controller.abort();
    await expect(run).rejects.toMatchObject({ name: "AbortError" });
    expect(stored).toEqual([]);
  });

  test.each([
    ["duplicate ids", [["TC-001", "Functional", "A"], ["tc-001 ", "Negative", "B"]], ["TC-001", "TC-002"]],
    ["an empty id", [["", "Functional", "A"], ["TC-005", "Negative", "B"]], ["TC-001", "TC-002"]],
  ] as [string, [string, string, string][], string[]][])("a first answer with %s is renumbered", async (_label, cases, expected) => {
    api.answer("/api/generate", answerWith(cases, [[CRITERIA[0], [cases[1][0]]], [CRITERIA[1], []]]));
    const result = await runGenerateQaAnalysis(form, settings);
    expect(ids(result.testCases)).toEqual(expected);
    expect(result.traceability[0].testCaseIds).toEqual(["TC-002"]);
  });
});

describe("mergeFollowUp", () => {
  const testCase = (id: string, title: string) => ({ ...(answerWith([[id, "Functional", title]]).testCases[0] as TestCase) });
  const scenario = (title: string, category: "Functional" | "Negative" | "Security") => ({ title, description: "", category });

  test("scenarios: only asked categories and new titles are added", () => {
    const merged = mergeFollowUp(
      { testCases: [], scenarios: [scenario("Valid login", "Functional")], traceability: [] },
      {
        testCases: [],
        scenarios: [scenario("valid LOGIN", "Negative"), scenario("Bad password", "Negative"), scenario("Bad password!", "Negative"), scenario("Injection", "Security")],
        traceability: [],
      },
      ["Negative"],
    );
    expect(merged.scenarios.map((item) => item.title)).toEqual(["Valid login", "Bad password"]);
  });

  test("traceability: exact criterion text only, dropped ids removed, no repeats, other criteria ignored", () => {
    const merged = mergeFollowUp(
      {
        testCases: [testCase("TC-001", "One"), testCase("TC-002", "Two")],
        scenarios: [],
        traceability: [
          { acceptanceCriterion: "A", testCaseIds: ["TC-001"] },
          { acceptanceCriterion: "B", testCaseIds: ["TC-002"] },
          { acceptanceCriterion: "C", testCaseIds: [] },
        ],
      },
      {
        testCases: [testCase("TC-003", "three"), testCase("TC-004", "ONE"), testCase("TC-005", "Three.")],
        scenarios: [],
        traceability: [
          { acceptanceCriterion: "A", testCaseIds: ["TC-003", "TC-001", "TC-003"] },
          { acceptanceCriterion: "A", testCaseIds: ["TC-005"] },
          { acceptanceCriterion: "b", testCaseIds: ["TC-003"] },
          { acceptanceCriterion: "C", testCaseIds: ["TC-004"] },
          { acceptanceCriterion: "D", testCaseIds: ["TC-003"] },
        ],
      },
      ["Functional"],
    );
    expect(merged.testCases.map((item) => [item.id, item.title])).toEqual([
      ["TC-001", "One"],
      ["TC-002", "Two"],
      ["TC-003", "three"],
    ]);
    expect(merged.traceability).toEqual([
      { acceptanceCriterion: "A", testCaseIds: ["TC-001", "TC-003"] },
      { acceptanceCriterion: "B", testCaseIds: ["TC-002"] },
      { acceptanceCriterion: "C", testCaseIds: [] },
    ]);
  });
});

describe("entry points on a saved suite", () => {
  const suite = (): TestSuite => {
    const analysis = answerWith([["TC-002", "Functional", "Login works"], ["TC-005", "Functional", "Login fails"]], [["Valid login works", ["TC-002", "TC-005"]]]);
    const { testCases, ...rest } = analysis;
    return {
      id: "s1",
      featureName: "Login suite",
      module: "Auth",
      provider: "openai",
      createdAt: "2026-01-01T00:00:00.000Z",
      input: { featureName: "Login", module: "Auth", userStory: "Story", acceptanceCriteria: "- Valid login works", testingCategories: [] },
      testCases: testCases as TestCase[],
      analysis: rest,
    };
  };

  test("added coverage asks for the categories, merges and hands back the id map", async () => {
    api.answer("/api/generate", answerWith([["TC-001", "Security", "SQL injection rejected"]], [["Valid login works", ["TC-001"]]]));
    const result = await generateAdditionalCategoryCoverage(suite(), ["Security"], settings);
    const input = generateInputs()[0];
    expect(input).toMatchObject({ featureName: "Login", testingCategories: ["Security"], existingTestCaseTitles: ["Login works", "Login fails"], requirementRef: "", uiNotes: "", testCaseFormat: "standard" });
    expect(ids(result.testCases)).toEqual(["TC-001", "TC-002", "TC-003"]);
    expect([...result.idMap]).toEqual([
      ["TC-002", "TC-001"],
      ["TC-005", "TC-002"],
    ]);
    expect(result.traceability).toEqual([{ acceptanceCriterion: "Valid login works", testCaseIds: ["TC-001", "TC-002", "TC-003"] }]);
  });

  test("added coverage passes failures and cancels to the caller", async () => {
    api.fail(500, "Down");
    await expect(generateAdditionalCategoryCoverage(suite(), ["Security"], settings)).rejects.toThrow("Down");
    const controller = new AbortController();
    controller.abort();
    await expect(generateAdditionalCategoryCoverage(suite(), ["Security"], settings, controller.signal)).rejects.toMatchObject({ name: "AbortError" });
  });

  test("a suite without analysis merges into empty scenarios and traceability", async () => {
    const bare = { ...suite(), analysis: undefined };
    api.answer("/api/generate", answerWith([["TC-001", "Security", "New one"]], [["Valid login works", ["TC-001"]]]));
    const result = await generateAdditionalCategoryCoverage(bare, ["Security"], settings);
    expect(result.scenarios).toEqual([]);
    expect(result.traceability).toEqual([]);
  });

  test("the review sends the suite's requirement and the reviewed members of each case", async () => {
    api.answer("/api/review-accuracy", [{ testCaseId: "TC-002", issue: "Wrong." }]);
    await expect(reviewTestCaseAccuracy(suite(), settings)).resolves.toEqual([{ testCaseId: "TC-002", issue: "Wrong." }]);
    const { input } = api.calls()[0].json;
    expect(input).toMatchObject({ featureName: "Login suite", userStory: "Story", businessRules: "", additionalContext: "", apiDocumentation: "", uiNotes: "" });
    expect(Object.keys(input.testCases[0])).toEqual(["id", "title", "objective", "category", "preconditions", "testData", "steps", "expectedResults"]);
  });

  test("the bug draft passes the context unchanged", async () => {
    const draft = { title: "t", description: "d", stepsToReproduce: ["s"], expectedResult: "e", actualResult: "a", severity: "Major" };
    api.answer("/api/draft-bug-report", draft);
    const context = { featureName: "F", testCaseTitle: "T", testCaseObjective: "", requirementReference: "", steps: [], expectedResults: "", actualResult: "x", notes: "", environment: "", buildVersion: "", browserDevice: "" };
    await expect(draftBugReport(context, settings)).resolves.toEqual(draft);
    expect(api.calls()[0].json.input).toEqual(context);
  });
});
