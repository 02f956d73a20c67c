import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { EMPTY_GENERATE_FORM, type GenerateForm, type TestCase } from "@/lib/generation/types";
import type { QaAnalysis } from "@/lib/providers/schemas";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { createGenerateSessionStore, type GenerateSessionStore } from "@/lib/stores/generate-session-store";
import { missingKeyMessage, runGeneration, type GenerationDeps } from "./run-generation";
import { deferred } from "@/lib/testing/deferred";

const toastMock = vi.hoisted(() => Object.assign(vi.fn(), { error: vi.fn(), success: vi.fn() }));
vi.mock("@/lib/toast", () => ({ toast: toastMock }));

function testCase(id: string): TestCase {
  return {
    id,
    title: `Case ${id}`,
    objective: "",
    feature: "Login",
    module: "Auth",
    requirementReference: "",
    category: "Functional",
    priority: "High",
    severity: "Major",
    preconditions: "",
    testData: "",
    steps: ["Open"],
    expectedResults: "Works",
    automationCandidate: false,
    notes: "",
  };
}

const ANALYSIS: QaAnalysis = {
  summary: { featureName: "Login", objective: "o", primaryActors: [], affectedModules: [], mainWorkflow: "w" },
  businessRules: ["r"],
  gaps: [],
  risks: [],
  scenarios: [],
  testCases: [testCase("TC-001"), testCase("TC-002")],
  traceability: [{ acceptanceCriterion: "AC", testCaseIds: ["TC-001"] }],
};

const FORM: GenerateForm = { ...EMPTY_GENERATE_FORM, featureName: " Login ", module: "Auth", userStory: "s", acceptanceCriteria: "a" };
const SETTINGS: AppSettings = { ...DEFAULT_SETTINGS, activeProvider: "openai", openai: { apiKey: "sk", model: "gpt-x" } };

let store: GenerateSessionStore;
let clock: number;

function deps(overrides: Partial<GenerationDeps> = {}) {
  const base = {
    runAnalysis: vi.fn<GenerationDeps["runAnalysis"]>(() => Promise.resolve(ANALYSIS)),
    saveTestSuite: vi.fn<GenerationDeps["saveTestSuite"]>(),
    logActivity: vi.fn<GenerationDeps["logActivity"]>(),
    navigate: vi.fn<GenerationDeps["navigate"]>(),
    currentPath: () => "/generate",
    store,
    now: () => clock,
    newId: () => "suite-1",
  };
  return { ...base, ...overrides } as typeof base;
}

beforeEach(() => {
  clock = Date.UTC(2026, 0, 5, 10, 0, 0);
  store = createGenerateSessionStore(() => clock);
});
afterEach(() => {
  toastMock.mockReset();
  toastMock.error.mockReset();
});

describe("a generation run", () => {
  test("success saves the suite field by field, logs it, opens the plan on /generate and ends the session once", async () => {
    const pending = deferred<QaAnalysis>();
    const d = deps({ runAnalysis: vi.fn(() => pending.promise) });
    const stops = vi.spyOn(store, "stopGenerating");
    const run = runGeneration(FORM, SETTINGS, d);
    expect(store.getSnapshot()).toMatchObject({ isGenerating: true, startedAt: clock });
    expect(d.runAnalysis).toHaveBeenCalledWith(FORM, SETTINGS, expect.any(AbortSignal));

    clock += 61_000;
    pending.resolve(ANALYSIS);
    await run;

    const { testCases, ...analysis } = ANALYSIS;
    expect(d.saveTestSuite).toHaveBeenCalledWith({
      id: "suite-1",
      featureName: " Login ",
      module: "Auth",
      provider: "openai",
      model: "gpt-x",
      createdAt: "2026-01-05T10:01:01.000Z",
      input: FORM,
      testCases,
      analysis,
      generationDurationMs: 61_000,
    });
    expect(d.logActivity).toHaveBeenCalledWith('Generated " Login "', "suite-1");
    expect(toastMock).toHaveBeenCalledWith(
      "AI Analysis Complete",
      expect.objectContaining({ description: "Generated 2 test cases in 1m 1s.", className: "toast-ai" }),
    );
    expect(d.navigate).toHaveBeenCalledWith("/results?id=suite-1");
    expect(stops).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot()).toMatchObject({ isGenerating: false, startedAt: null });
  });

  test.each([
    ["/generate/", true],
    ["/generate.html", true],
    ["/suites", false],
    ["/generate-old", false],
  ])("finishing on %s opens the plan: %s", async (path, opens) => {
    const d = deps({ currentPath: () => path });
    await runGeneration(FORM, SETTINGS, d);
    const [, options] = toastMock.mock.calls[0];
    if (opens) {
      expect(d.navigate).toHaveBeenCalledWith("/results?id=suite-1");
      expect(options.action).toBeUndefined();
      return;
    }
    expect(d.navigate).not.toHaveBeenCalled();
    expect(options.description).toBe('Generated 2 test cases for " Login " in 0s.');
    expect(options.action.label).toBe("View Results");
    options.action.onClick();
    expect(d.navigate).toHaveBeenCalledWith("/results?id=suite-1");
  });

  test("a cancel ends the run at once; its late result saves nothing and does not end a newer run", async () => {
    const late = deferred<QaAnalysis>();
    const first = deps({ runAnalysis: vi.fn(() => late.promise) });
    const run = runGeneration(FORM, SETTINGS, first);
    store.cancelGeneration();
    await run;
    expect(toastMock).toHaveBeenCalledWith("Generation cancelled.");
    expect(store.getSnapshot().isGenerating).toBe(false);

    const next = deferred<QaAnalysis>();
    const second = deps({ runAnalysis: vi.fn(() => next.promise) });
    const secondRun = runGeneration(FORM, SETTINGS, second);
    late.resolve(ANALYSIS);
    await late.promise;
    await Promise.resolve();
    expect(store.getSnapshot().isGenerating).toBe(true);
    expect(first.saveTestSuite).not.toHaveBeenCalled();
    expect(first.logActivity).not.toHaveBeenCalled();
    expect(first.navigate).not.toHaveBeenCalled();

    next.resolve(ANALYSIS);
    await secondRun;
    expect(second.saveTestSuite).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot().isGenerating).toBe(false);
  });

  test.each([
    ["an AbortError from the workflow", Object.assign(new Error("The operation was aborted."), { name: "AbortError" }), "Generation cancelled.", null],
    ["a model failure", new Error("Invalid OpenAI API key."), null, "Invalid OpenAI API key."],
    ["an error without a message", new Error(""), null, "Failed to generate test cases."],
    ["a thrown non-error", { code: 1 }, null, "Failed to generate test cases."],
  ])("%s: nothing is stored and the form stays", async (_case, error, plain, shown) => {
    store.setForm(FORM);
    const d = deps({ runAnalysis: vi.fn(() => Promise.reject(error)) });
    await runGeneration(FORM, SETTINGS, d);
    if (plain) expect(toastMock).toHaveBeenCalledWith(plain);
    else expect(toastMock.error).toHaveBeenCalledWith(shown);
    expect(d.saveTestSuite).not.toHaveBeenCalled();
    expect(d.logActivity).not.toHaveBeenCalled();
    expect(store.getSnapshot()).toMatchObject({ form: FORM, isGenerating: false });
  });

  test("a workflow that throws before returning a promise still ends the session", async () => {
    const d = deps({
      runAnalysis: vi.fn(() => {
        throw new Error("boom");
      }),
    });
    await runGeneration(FORM, SETTINGS, d);
    expect(toastMock.error).toHaveBeenCalledWith("boom");
    expect(store.getSnapshot().isGenerating).toBe(false);
  });
});

describe("missing key", () => {
  test.each([
    ["ollama needs none", { ...DEFAULT_SETTINGS, activeProvider: "ollama" }, null],
    ["openai without a key", { ...DEFAULT_SETTINGS, activeProvider: "openai" }, "Add your openai API key in Settings first."],
    ["gemini with blanks only", { ...DEFAULT_SETTINGS, activeProvider: "gemini", gemini: { apiKey: "  ", model: "m" } }, "Add your gemini API key in Settings first."],
    ["anthropic with a key", { ...DEFAULT_SETTINGS, anthropic: { apiKey: "k", model: "m" } }, null],
  ] as [string, AppSettings, string | null][])("%s", (_case, settings, expected) => {
    expect(missingKeyMessage(settings)).toBe(expected);
  });
});
