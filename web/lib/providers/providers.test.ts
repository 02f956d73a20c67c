import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { EMPTY_GENERATE_FORM } from "@/lib/generation/types";
import { installFakeBridge } from "@/lib/host/fake-bridge";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { fakeAnalysis, mountModelChat, startFakeModelChat, type FakeModelChat, type ModelChatController } from "../../../tests/fakes/model-chat.mjs";
import { mountModelApi, type ModelApiController } from "../../../tests/fakes/model-api.mjs";
import {
  ACCURACY_REVIEW_JSON_SCHEMA,
  ACCURACY_REVIEW_TASK,
  ANALYSIS_TASK,
  BUG_REPORT_TASK,
  KANBAN_SUMMARY_TASK,
  QA_ANALYSIS_JSON_SCHEMA,
  QA_ANALYSIS_SYSTEM_PROMPT,
  AnthropicProvider,
  GeminiProvider,
  OllamaProvider,
  OpenAiProvider,
  buildAnalysisPrompt,
  createServerProvider,
  ollamaErrorMessage,
  runModelTask,
  toGeminiSchema,
  type AnalysisInput,
  type ModelTask,
} from "./index";
import type { ChatProvider } from "./chat-provider";

const input: AnalysisInput = {
  ...EMPTY_GENERATE_FORM,
  featureName: "User Login",
  module: "Auth",
  acceptanceCriteria: "- Valid login works",
  testingCategories: ["Functional"],
};
const answer = () => fakeAnalysis({ categories: ["Functional"], criteria: ["Valid login works"], casesPerCategory: 1 });

let server: FakeModelChat;
const fakes = {} as Record<"anthropic" | "openai" | "gemini" | "ollama", ModelChatController>;
let api: ModelApiController;

beforeAll(async () => {
  server = await startFakeModelChat("anthropic");
  fakes.anthropic = server;
  fakes.openai = mountModelChat(server.server, "openai");
  fakes.gemini = mountModelChat(server.server, "gemini", { geminiModels: ["gemini-2.0-flash", "tuned/model v2"] });
  fakes.ollama = mountModelChat(server.server, "ollama");
  api = mountModelApi(server.server);
});
afterAll(() => server.close());

beforeEach(() => {
  server.requests.length = 0;
  for (const fake of [...Object.values(fakes), api]) fake.clear();
  vi.stubGlobal("window", {
    __TEVARION_TEST_VENDOR_URLS__: { anthropic: server.origin, openai: server.origin, gemini: server.origin },
  });
  vi.stubEnv("NEXT_PUBLIC_API_BASE_URL", server.origin);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

type Vendor = keyof typeof fakes;
const makers: Record<Vendor, (model?: string) => ChatProvider> = {
  anthropic: (model = "") => new AnthropicProvider("sk-ant", model),
  openai: (model = "") => new OpenAiProvider("sk-open", model),
  gemini: (model = "") => new GeminiProvider("g-key", model),
  ollama: (model = "") => new OllamaProvider(server.origin, model),
};
const VENDORS = Object.keys(makers) as Vendor[];

describe("request shapes", () => {
  test("Anthropic: one message, the task's token limit and schema, browser access allowed", async () => {
    fakes.anthropic.answer(answer());
    await makers.anthropic("  ").generateAnalysis(input);
    const [call] = fakes.anthropic.calls();
    expect(call.json).toEqual({
      model: "claude-opus-4-8",
      max_tokens: 8192,
      system: QA_ANALYSIS_SYSTEM_PROMPT,
      messages: [{ role: "user", content: buildAnalysisPrompt(input) }],
      output_config: { format: { type: "json_schema", schema: QA_ANALYSIS_JSON_SCHEMA } },
    });
    expect(call.headers["anthropic-dangerous-direct-browser-access"]).toBe("true");
    expect(JSON.stringify(call.headers)).toContain("sk-ant");
  });

  test("OpenAI: bearer key and a strict JSON schema", async () => {
    fakes.openai.answer(answer());
    await makers.openai(" gpt-4.1 ").generateAnalysis(input);
    const [call] = fakes.openai.calls();
    expect(call.headers.authorization).toBe("Bearer sk-open");
    expect(call.headers["content-type"]).toBe("application/json");
    expect(call.json).toEqual({
      model: "gpt-4.1",
      messages: [
        { role: "system", content: QA_ANALYSIS_SYSTEM_PROMPT },
        { role: "user", content: buildAnalysisPrompt(input) },
      ],
      response_format: { type: "json_schema", json_schema: { name: "qa_analysis", schema: QA_ANALYSIS_JSON_SCHEMA, strict: true } },
    });
  });

  test.each([
    ["the default model", "", "/v1beta/models/gemini-2.0-flash:generateContent"],
    ["a model encoded into one path segment", "tuned/model v2", "/v1beta/models/tuned%2Fmodel%20v2:generateContent"],
  ])("Gemini: %s, the key in a header and never in the query", async (_label, model, path) => {
    fakes.gemini.answer(answer());
    await makers.gemini(model).generateAnalysis(input);
    const [call] = fakes.gemini.calls();
    expect(call.path).toBe(path);
    expect(call.query).toEqual({});
    expect(call.headers["x-goog-api-key"]).toBe("g-key");
    expect(call.json).toEqual({
      systemInstruction: { parts: [{ text: QA_ANALYSIS_SYSTEM_PROMPT }] },
      contents: [{ role: "user", parts: [{ text: buildAnalysisPrompt(input) }] }],
      generationConfig: { responseMimeType: "application/json", responseSchema: toGeminiSchema(QA_ANALYSIS_JSON_SCHEMA) },
    });
  });

  test("Ollama: members in order, not streamed, the schema as format and an 8192 context", async () => {
    fakes.ollama.answer(answer());
    await new OllamaProvider(`${server.origin}/`, " ").generateAnalysis(input);
    const [call] = fakes.ollama.calls();
    expect(call.path).toBe("/api/chat");
    expect(call.body).toBe(
      JSON.stringify({
        model: "llama3.1",
        stream: false,
        messages: [
          { role: "system", content: QA_ANALYSIS_SYSTEM_PROMPT },
          { role: "user", content: buildAnalysisPrompt(input) },
        ],
        format: QA_ANALYSIS_JSON_SCHEMA,
        options: { num_ctx: 8192 },
      }),
    );
  });

  test.each([
    ["analysis", ANALYSIS_TASK, 8192, "qa_analysis"],
    ["accuracy review", ACCURACY_REVIEW_TASK, 4096, "accuracy_review"],
    ["bug draft", BUG_REPORT_TASK, 2048, "bug_report"],
    ["board summary", KANBAN_SUMMARY_TASK, 1024, "kanban_summary"],
  ])("%s: Anthropic token limit %i and OpenAI schema name %s", (_label, task, maxTokens, schemaName) => {
    expect([task.maxTokens, task.schemaName]).toEqual([maxTokens, schemaName]);
  });

  test("the accuracy review returns the issues list of the answer", async () => {
    const issues = [{ testCaseId: "TC-001", issue: "Contradicts the criteria." }];
    fakes.openai.answer({ issues, note: "dropped" });
    const review = { featureName: "", userStory: "", acceptanceCriteria: "", businessRules: "", additionalContext: "", apiDocumentation: "", uiNotes: "", testCases: [] };
    await expect(makers.openai().reviewTestCaseAccuracy(review)).resolves.toEqual(issues);
    expect(fakes.openai.calls()[0].json.response_format.json_schema.schema).toEqual(ACCURACY_REVIEW_JSON_SCHEMA);
  });
});

describe("Ollama host and errors", () => {
  test.each([
    ["default address with one slash", "http://127.0.0.1:11434/", "http://127.0.0.1:11434"],
    ["two slashes keep one", "http://127.0.0.1:11434//", "http://127.0.0.1:11434/"],
    ["blank means the default", "   ", "http://127.0.0.1:11434"],
    ["trimmed", " http://gpu:11434 ", "http://gpu:11434"],
  ])("%s", (_label, host, expected) => {
    expect(new OllamaProvider(host, "").host).toBe(expected);
  });

  test.each([
    [404, 'model "qwen" not found, try pulling it first', 'Ollama model "qwen" isn\'t installed. Run "ollama pull qwen" in a terminal, or pick a different model in Settings.'],
    [404, "Not Found", "Ollama request failed (404): Not Found"],
    [500, "model not found", "Ollama request failed (500): model not found"],
  ])("status %i with %j", (status, text, expected) => {
    expect(ollamaErrorMessage(status, text, "qwen")).toBe(expected);
  });
});

describe("failures", () => {
  const schemaError = "The model's answer does not match the expected format: testCases[0].notes: Invalid input: expected string, received undefined";
  const broken = () => {
    const value = answer();
    delete value.testCases[0].notes;
    return value;
  };

  test.each<[string, Vendor, (fake: ModelChatController) => void, string | RegExp]>([
    ["OpenAI status", "openai", (f) => f.reply({ status: 401, json: { error: { message: "Incorrect API key" } } }), 'OpenAI request failed (401): {"error":{"message":"Incorrect API key"}}'],
    ["Gemini status", "gemini", (f) => f.reply({ status: 429, body: "quota" }), "Gemini request failed (429): quota"],
    ["Ollama missing model", "ollama", (f) => f.reply({ status: 404, json: { error: 'model "llama3.1" not found' } }), 'Ollama model "llama3.1" isn\'t installed. Run "ollama pull llama3.1" in a terminal, or pick a different model in Settings.'],
    ["Ollama status", "ollama", (f) => f.reply({ status: 500, body: "boom" }), "Ollama request failed (500): boom"],
    ["Anthropic without a text block", "anthropic", (f) => f.reply({ json: { type: "message", role: "assistant", content: [{ type: "tool_use", id: "t", name: "x", input: {} }], stop_reason: "end_turn" } }), "Anthropic response did not contain text content."],
    ["OpenAI without content", "openai", (f) => f.reply({ json: { choices: [{ message: { role: "assistant", content: null, refusal: "No." } }] } }), "OpenAI response did not contain message content."],
    ["Gemini blocked prompt", "gemini", (f) => f.reply({ json: { promptFeedback: { blockReason: "SAFETY" } } }), "Gemini response did not contain content."],
    ["Ollama without message", "ollama", (f) => f.reply({ json: { done: true } }), "Ollama response did not contain message content."],
    ["OpenAI empty content", "openai", (f) => f.answer(""), "OpenAI response did not contain message content."],
    ["an answer that is not JSON", "gemini", (f) => f.answer("Sure! Here are your tests"), /^The model's answer is not valid JSON: /],
    ["an answer cut off at the limit (Anthropic)", "anthropic", (f) => f.answer('{"summary": {', { truncated: true }), "The model's answer was cut off at its length limit, so it is not complete JSON."],
    ["an answer cut off at the limit (OpenAI)", "openai", (f) => f.answer('{"summary": {', { truncated: true }), "The model's answer was cut off at its length limit, so it is not complete JSON."],
    ["an answer cut off at the limit (Gemini)", "gemini", (f) => f.answer("{", { truncated: true }), "The model's answer was cut off at its length limit, so it is not complete JSON."],
    ["an answer cut off at the limit (Ollama)", "ollama", (f) => f.answer("{", { truncated: true }), "The model's answer was cut off at its length limit, so it is not complete JSON."],
    ["an answer outside the schema", "ollama", (f) => f.answer(broken()), schemaError],
    ["a success reply that is not JSON", "openai", (f) => f.reply({ body: "<html>" }), /^OpenAI reply is not valid JSON: /],
  ])("%s", async (_label, vendor, script, expected) => {
    script(fakes[vendor]);
    const result = makers[vendor]().generateAnalysis(input);
    if (typeof expected === "string") await expect(result).rejects.toThrow(new Error(expected));
    else await expect(result).rejects.toThrow(expected);
  });

  test("a schema failure lists at most five paths", async () => {
    const value = fakeAnalysis({ categories: ["Functional"], casesPerCategory: 8 });
    for (const testCase of value.testCases) delete testCase.notes;
    fakes.openai.answer(value);
    await expect(makers.openai().generateAnalysis(input)).rejects.toThrow(/testCases\[4\]\.notes: [^;]*; and 3 more$/);
  });

  test("Anthropic: the library retries an overloaded reply and then succeeds", async () => {
    fakes.anthropic.reply({ status: 529, headers: { "retry-after-ms": "1" }, json: { type: "error", error: { type: "overloaded_error", message: "Overloaded" } } });
    fakes.anthropic.answer(answer());
    await expect(makers.anthropic().generateAnalysis(input)).resolves.toMatchObject({ testCases: [{ id: "TC-001" }] });
    expect(fakes.anthropic.calls()).toHaveLength(2);
  });

  test("Anthropic: after two retries the library's error reaches the caller", async () => {
    for (let i = 0; i < 3; i++) {
      fakes.anthropic.reply({ status: 500, headers: { "retry-after-ms": "1" }, json: { type: "error", error: { type: "api_error", message: "Internal trouble" } } });
    }
    await expect(makers.anthropic().generateAnalysis(input)).rejects.toThrow(/Internal trouble/);
    expect(fakes.anthropic.calls()).toHaveLength(3);
  });

  test("Anthropic: a 401 is not retried", async () => {
    fakes.anthropic.reply({ status: 401, json: { type: "error", error: { type: "authentication_error", message: "invalid x-api-key" } } });
    await expect(makers.anthropic().generateAnalysis(input)).rejects.toThrow(/invalid x-api-key/);
    expect(fakes.anthropic.calls()).toHaveLength(1);
  });
});

describe("cancellation", () => {
  test.each(VENDORS)("%s: an abort ends the call at once with an AbortError", async (vendor) => {
    fakes[vendor].answer(answer(), { delayMs: 3000 });
    const controller = new AbortController();
    const started = Date.now();
    const call = makers[vendor]().generateAnalysis(input, controller.signal);
    setTimeout(() => controller.abort(), 50);
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
    expect(Date.now() - started).toBeLessThan(1500);
  });

  test.each(VENDORS)("%s: an already aborted signal sends nothing", async (vendor) => {
    const controller = new AbortController();
    controller.abort(new Error("gone"));
    await expect(makers[vendor]().generateAnalysis(input, controller.signal)).rejects.toMatchObject({ name: "AbortError" });
    expect(fakes[vendor].calls()).toHaveLength(0);
  });
});

describe("Ollama through the desktop host", () => {
  test("posts through the host command and reads its answer", async () => {
    const bridge = installFakeBridge({
      ollama_post: () => JSON.stringify({ message: { role: "assistant", content: JSON.stringify(answer()) }, done: true }),
    });
    await expect(new OllamaProvider("", "").generateAnalysis(input)).resolves.toMatchObject({ testCases: [{ id: "TC-001" }] });
    expect(bridge.calls[0].cmd).toBe("ollama_post");
    expect(bridge.calls[0].args.url).toBe("http://127.0.0.1:11434/api/chat");
    expect(JSON.parse(bridge.calls[0].args.body as string).format).toEqual(QA_ANALYSIS_JSON_SCHEMA);
  });

  test.each([
    [
      "a missing model reads as Ollama's own 404",
      'Ollama request failed (404 Not Found): {"error":"model \\"llama3.1\\" not found, try pulling it first"}',
      'Ollama model "llama3.1" isn\'t installed. Run "ollama pull llama3.1" in a terminal, or pick a different model in Settings.',
    ],
    ["another status reads as in web mode", "Ollama request failed (500 Internal Server Error): boom", "Ollama request failed (500): boom"],
    ["an unreachable server reads as status 502", "Couldn't reach Ollama: Connection refused", "Ollama request failed (502): Couldn't reach Ollama: Connection refused"],
  ])("a host failure: %s", async (_what, failure, expected) => {
    installFakeBridge({
      ollama_post: () => {
        throw new Error(failure);
      },
    });
    await expect(new OllamaProvider("", "llama3.1").generateAnalysis(input)).rejects.toThrow(new Error(expected));
  });

  test("an abort while the host works ends at once", async () => {
    installFakeBridge({ ollama_post: () => new Promise(() => {}) });
    const controller = new AbortController();
    const call = new OllamaProvider("", "").generateAnalysis(input, controller.signal);
    controller.abort();
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
  });
});

const settingsWith = (overrides: Partial<AppSettings>): AppSettings => ({ ...DEFAULT_SETTINGS, ...overrides });

describe("routing", () => {
  test("web mode posts the task to the server with the stored model and the key", async () => {
    api.answer("/api/generate", answer());
    const settings = settingsWith({ activeProvider: "openai", openai: { apiKey: "sk-web", model: "  " } });
    await runModelTask(ANALYSIS_TASK, input, settings);
    const [call] = api.calls();
    expect(call.path).toBe("/api/generate");
    expect(call.headers["x-api-key"]).toBe("sk-web");
    expect(call.headers["content-type"]).toBe("application/json");
    expect(call.json).toEqual({ provider: "openai", model: "  ", input });
  });

  test.each<[string, ModelTask<any, any, any>, unknown, unknown, string]>([
    ["review: the issues member", ACCURACY_REVIEW_TASK, [{ testCaseId: "TC-1", issue: "x" }], [{ testCaseId: "TC-1", issue: "x" }], "/api/review-accuracy"],
    ["bug draft: the draft member", BUG_REPORT_TASK, { title: "t", description: "d", stepsToReproduce: [], expectedResult: "e", actualResult: "a", severity: "Minor", extra: 1 }, { title: "t", description: "d", stepsToReproduce: [], expectedResult: "e", actualResult: "a", severity: "Minor" }, "/api/draft-bug-report"],
    ["board summary: the summary member", KANBAN_SUMMARY_TASK, { summary: "s", highlights: ["h"] }, { summary: "s", highlights: ["h"] }, "/api/summarize-kanban"],
  ])("web mode %s", async (_label, task, reply, expected, path) => {
    api.answer(path, reply);
    await expect(runModelTask(task, {}, settingsWith({ activeProvider: "gemini" }))).resolves.toEqual(expected);
    expect(api.calls()[0].path).toBe(path);
  });

  test.each<[string, (a: ModelApiController) => void, string | RegExp]>([
    ["the server's error text", (a) => a.fail(401, "Invalid API key"), "Invalid API key"],
    ["the fallback when the error is missing", (a) => a.fail(500), "Failed to generate test cases."],
    ["the fallback when the error is empty", (a) => a.fail(502, ""), "Failed to generate test cases."],
    ["the parser's error for a reply that is not JSON", (a) => a.reply({ status: 502, body: "Bad gateway" }), /^The server's reply is not valid JSON: /],
    ["the validator's error for an answer outside the schema", (a) => a.answer("/api/generate", { ...answer(), risks: [{ area: "UI" }] }), /^The model's answer does not match the expected format: risks\[0\]\.level/],
  ])("web mode fails with %s", async (_label, script, expected) => {
    script(api);
    await expect(runModelTask(ANALYSIS_TASK, input, settingsWith({ activeProvider: "anthropic" }))).rejects.toThrow(expected);
  });

  test("web mode honours the caller's abort", async () => {
    api.answer("/api/generate", answer(), { delayMs: 3000 });
    const controller = new AbortController();
    const call = runModelTask(ANALYSIS_TASK, input, DEFAULT_SETTINGS, controller.signal);
    setTimeout(() => controller.abort(), 30);
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
  });

  test("Ollama is called directly in web mode as on the desktop", async () => {
    fakes.ollama.answer(answer());
    await runModelTask(ANALYSIS_TASK, input, settingsWith({ activeProvider: "ollama", ollama: { host: server.origin, model: "qwen" } }));
    expect(fakes.ollama.calls()[0].json.model).toBe("qwen");
    expect(api.calls()).toHaveLength(0);
  });

  test("the desktop calls the active cloud vendor from the page", async () => {
    installFakeBridge();
    fakes.gemini.answer(answer());
    await runModelTask(ANALYSIS_TASK, input, settingsWith({ activeProvider: "gemini", gemini: { apiKey: "g", model: "" } }));
    expect(fakes.gemini.calls()).toHaveLength(1);
    expect(api.calls()).toHaveLength(0);
  });

  test("createServerProvider knows the three cloud vendors only", () => {
    const settings = { apiKey: "k", model: "m" };
    expect(createServerProvider("anthropic", settings)).toBeInstanceOf(AnthropicProvider);
    expect(createServerProvider("openai", settings)).toBeInstanceOf(OpenAiProvider);
    expect(createServerProvider("gemini", settings)).toBeInstanceOf(GeminiProvider);
    expect(createServerProvider("ollama", settings)).toBeUndefined();
  });
});

describe("auto answers of the fakes", () => {
  const review = { featureName: "Login", userStory: "", acceptanceCriteria: "", businessRules: "", additionalContext: "", apiDocumentation: "", uiNotes: "", testCases: [] };
  const bug = { featureName: "Login", testCaseTitle: "Login works", testCaseObjective: "", requirementReference: "", steps: [], expectedResults: "", actualResult: "", notes: "", environment: "", buildVersion: "", browserDevice: "" };
  const board = { cards: [{ title: "Fix", notes: "", taskType: "Bug", priority: "High", column: "todo", dueDate: null, labels: [] }] };
  const followUp: AnalysisInput = {
    ...input,
    acceptanceCriteria: "- Valid login works\n- Wrong password is rejected",
    testingCategories: ["Negative", "Security"],
    existingTestCaseTitles: ["User Login negative check 1"],
  };

  test.each(VENDORS)("%s: every task gets a valid answer built from the prompt", async (vendor) => {
    fakes[vendor].auto = true;
    try {
      const provider = makers[vendor]();
      const analysis = await provider.generateAnalysis(followUp);
      expect(analysis.summary.featureName).toBe("User Login");
      expect([...new Set(analysis.testCases.map((testCase) => testCase.category))]).toEqual(["Negative", "Security"]);
      expect(analysis.testCases.map((testCase) => testCase.title)).not.toContain("User Login negative check 1");
      expect(analysis.traceability.map((entry) => entry.acceptanceCriterion)).toEqual(["Valid login works", "Wrong password is rejected"]);
      await expect(provider.reviewTestCaseAccuracy(review)).resolves.toEqual([]);
      await expect(provider.draftBugReport(bug)).resolves.toMatchObject({ title: "Login works fails" });
      await expect(provider.summarizeKanban(board)).resolves.toEqual({ summary: "1 cards are on the board.", highlights: [] });
    } finally {
      fakes[vendor].auto = false;
    }
  });

  test("the web-mode routes answer every task from the input record", async () => {
    api.auto = true;
    try {
      const analysis = await runModelTask(ANALYSIS_TASK, followUp, DEFAULT_SETTINGS);
      expect([...new Set(analysis.testCases.map((testCase) => testCase.category))]).toEqual(["Negative", "Security"]);
      await expect(runModelTask(ACCURACY_REVIEW_TASK, review, DEFAULT_SETTINGS)).resolves.toEqual([]);
      await expect(runModelTask(BUG_REPORT_TASK, bug, DEFAULT_SETTINGS)).resolves.toMatchObject({ severity: "Major" });
      await expect(runModelTask(KANBAN_SUMMARY_TASK, board, DEFAULT_SETTINGS)).resolves.toMatchObject({ highlights: [] });
    } finally {
      api.auto = false;
    }
  });
});
