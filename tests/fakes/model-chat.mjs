// Loopback fakes of the four model vendors' chat endpoints (Anthropic
// Messages, OpenAI Chat Completions, Gemini generateContent, Ollama /api/chat),
// as route tables over the scripted server. Each answers from a queue of
// replies; with `auto` on, an empty queue is answered with a schema-valid
// answer built from the prompt, so the app can be driven without a model.
//
//   const chat = await startFakeModelChat("openai", { auto: true });
//   vendorUrls.openai = chat.origin; chat.answer({...}); ... chat.calls()
//
// Several fakes (and the model-list routes) can share one server:
//   mountModelChat(server, "anthropic"); mountModelChat(server, "gemini");

import { startScriptedServer } from "./scripted-server.mjs";

export const MODEL_VENDORS = ["anthropic", "openai", "gemini", "ollama"];

const TEST_CATEGORIES = [
  "Functional",
  "Negative",
  "Validation",
  "Boundary",
  "API",
  "UI",
  "Integration",
  "Regression",
  "Security",
  "Accessibility",
  "Exploratory",
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const pad = (n) => String(n).padStart(3, "0");

// A complete, valid analysis answer: `casesPerCategory` cases for every
// category, one traceability entry per criterion.
export function fakeAnalysis({
  featureName = "User Login",
  module = "Authentication",
  categories = ["Functional"],
  criteria = [],
  existingTitles = [],
  casesPerCategory = 2,
  firstId = 1,
} = {}) {
  const taken = new Set(existingTitles.map((title) => title.toLowerCase()));
  const testCases = [];
  for (const category of categories) {
    for (let n = 1, made = 0; made < casesPerCategory; n++) {
      const title = `${featureName} ${category.toLowerCase()} check ${n}`;
      if (taken.has(title.toLowerCase())) continue;
      taken.add(title.toLowerCase());
      made++;
      testCases.push({
        id: `TC-${pad(firstId + testCases.length)}`,
        title,
        objective: `Verify ${featureName} behaves correctly (${category}, check ${n}).`,
        feature: featureName,
        module,
        requirementReference: "",
        category,
        priority: "Medium",
        severity: "Major",
        preconditions: "The user is signed in.",
        testData: "Email: dana.whitfield@example.com",
        steps: [`Open ${featureName}.`, "Fill in the form.", "Submit the form."],
        expectedResults: "The form is accepted and a confirmation is shown.",
        automationCandidate: category !== "Exploratory",
        notes: "",
      });
    }
  }
  return {
    summary: {
      featureName,
      objective: `Let users complete ${featureName}.`,
      primaryActors: ["User"],
      affectedModules: [module],
      mainWorkflow: `The user opens ${featureName} and submits it.`,
    },
    businessRules: ["Only registered users can sign in."],
    gaps: [],
    risks: [
      {
        area: "Security",
        level: "High",
        explanation: "Credentials could be accepted wrongly.",
        likelihood: "Low",
        impact: "High",
        mitigation: "Test wrong credentials.",
      },
    ],
    scenarios: categories.map((category) => ({
      title: `${featureName} ${category.toLowerCase()} scenario`,
      description: `Covers ${category}.`,
      category,
    })),
    testCases,
    traceability: criteria.map((label, index) => ({
      acceptanceCriterion: label,
      testCaseIds: testCases.filter((_, i) => i % criteria.length === index).map((testCase) => testCase.id),
    })),
  };
}

function linesAfter(text, heading) {
  const lines = text.split("\n");
  const start = lines.findIndex((line) => line.startsWith(heading));
  if (start < 0) return [];
  const out = [];
  for (const line of lines.slice(start + 1)) {
    if (line === "") break;
    out.push(line);
  }
  return out;
}

// Reads back what the analysis prompt asked for.
export function analysisRequestOf(prompt) {
  const field = (name) => new RegExp(`^${name}: (.*)$`, "m").exec(prompt)?.[1] ?? "";
  const categories = (/^Generate detailed test cases ONLY for these categories: (.*)\.$/m.exec(prompt)?.[1] ?? "Functional")
    .split(", ")
    .filter((category) => TEST_CATEGORIES.includes(category));
  const criteria = linesAfter(prompt, "Acceptance Criteria Checklist")
    .filter((line) => line !== "(none)")
    .map((line) => line.replace(/^\d+\. /, ""));
  const existingTitles = linesAfter(prompt, "Test cases that ALREADY EXIST").map((line) => line.replace(/^- /, ""));
  return { featureName: field("Feature Name"), module: field("Module"), categories, criteria, existingTitles };
}

export function taskOfSchema(schema) {
  const members = Object.keys(schema?.properties ?? {});
  if (members.includes("testCases")) return "analysis";
  if (members.includes("issues")) return "review";
  if (members.includes("stepsToReproduce")) return "bug";
  if (members.includes("highlights")) return "summary";
  return "unknown";
}

// The answer the auto mode gives for one task and its user prompt.
export function autoAnswer(task, prompt) {
  if (task === "analysis") return fakeAnalysis(analysisRequestOf(prompt));
  if (task === "review") return { issues: [] };
  if (task === "bug") {
    const title = /^Test Case: (.*)$/m.exec(prompt)?.[1] ?? "Test";
    return {
      title: `${title} fails`,
      description: "The behaviour does not match the expected result.",
      stepsToReproduce: ["Run the test case."],
      expectedResult: "The expected result.",
      actualResult: "Something else happened.",
      severity: "Major",
    };
  }
  if (task === "summary") {
    const cards = /<<<CARDS\n([\s\S]*)\nCARDS>>>/.exec(prompt)?.[1];
    const count = cards ? JSON.parse(cards).length : 0;
    return { summary: `${count} cards are on the board.`, highlights: [] };
  }
  return {};
}

const VENDORS = {
  anthropic: {
    paths: () => ["/v1/messages"],
    prompt: (body) => [body.messages?.[0]?.content].flat().map((part) => (typeof part === "string" ? part : part?.text ?? "")).join(""),
    schema: (body) => body.output_config?.format?.schema,
    envelope: (text, truncated, body) => ({
      id: "msg_fake",
      type: "message",
      role: "assistant",
      model: body.model,
      content: [{ type: "text", text }],
      stop_reason: truncated ? "max_tokens" : "end_turn",
      stop_sequence: null,
      usage: { input_tokens: 10, output_tokens: 10 },
    }),
  },
  openai: {
    paths: () => ["/v1/chat/completions"],
    prompt: (body) => body.messages?.find((message) => message.role === "user")?.content ?? "",
    schema: (body) => body.response_format?.json_schema?.schema,
    envelope: (text, truncated, body) => ({
      id: "chatcmpl-fake",
      object: "chat.completion",
      created: 0,
      model: body.model,
      choices: [{ index: 0, message: { role: "assistant", content: text }, finish_reason: truncated ? "length" : "stop" }],
    }),
  },
  gemini: {
    paths: ({ geminiModels }) => geminiModels.map((model) => `/v1beta/models/${encodeURIComponent(model)}:generateContent`),
    prompt: (body) => body.contents?.[0]?.parts?.[0]?.text ?? "",
    schema: (body) => body.generationConfig?.responseSchema,
    envelope: (text, truncated) => ({
      candidates: [{ content: { role: "model", parts: [{ text }] }, finishReason: truncated ? "MAX_TOKENS" : "STOP" }],
    }),
  },
  ollama: {
    paths: () => ["/api/chat"],
    prompt: (body) => body.messages?.find((message) => message.role === "user")?.content ?? "",
    schema: (body) => body.format,
    envelope: (text, truncated, body) => ({
      model: body.model,
      created_at: "2026-01-01T00:00:00Z",
      message: { role: "assistant", content: text },
      done: true,
      done_reason: truncated ? "length" : "stop",
    }),
  },
};

function parseBody(request) {
  try {
    return JSON.parse(request.body || "{}");
  } catch {
    return {};
  }
}

// Shared by the vendor fakes and the web-mode API fake: a reply queue, the
// auto mode and the request log of the mounted paths.
export function createReplyQueue(server, paths) {
  const queue = [];
  const controller = {
    auto: false,
    queue,
    // A raw reply: { status, json | body, headers, delayMs }.
    reply(scripted) {
      queue.push({ raw: scripted });
      return controller;
    },
    // A successful reply carrying `value` (an object is sent as its JSON text).
    answer(value, { truncated = false, delayMs = 0 } = {}) {
      queue.push({ value, truncated, delayMs });
      return controller;
    },
    calls() {
      return server.requests
        .filter((request) => request.method === "POST" && paths.includes(request.path))
        .map((request) => ({ ...request, json: parseBody(request) }));
    },
    clear() {
      queue.length = 0;
    },
  };
  return controller;
}

export function mountModelChat(server, vendor, { auto = false, geminiModels = ["gemini-2.0-flash"] } = {}) {
  const route = VENDORS[vendor];
  if (!route) throw new Error(`Unknown model vendor ${vendor}`);
  const paths = route.paths({ geminiModels });
  const controller = createReplyQueue(server, paths);
  controller.auto = auto;
  controller.vendor = vendor;
  controller.paths = paths;

  const handle = async (request) => {
    const body = parseBody(request);
    const next = controller.queue.shift();
    if (!next && controller.auto) {
      const answer = autoAnswer(taskOfSchema(route.schema(body)), route.prompt(body));
      return { status: 200, json: route.envelope(JSON.stringify(answer), false, body) };
    }
    if (!next) return { status: 500, json: { error: `No reply queued for ${vendor}` } };
    if (next.raw) {
      if (next.raw.delayMs) await sleep(next.raw.delayMs);
      return next.raw;
    }
    if (next.delayMs) await sleep(next.delayMs);
    const text = typeof next.value === "string" ? next.value : JSON.stringify(next.value);
    return { status: 200, json: route.envelope(text, next.truncated, body) };
  };
  for (const path of paths) server.reply("POST", path, handle);
  return controller;
}

export async function startFakeModelChat(vendor, options) {
  const server = await startScriptedServer();
  const controller = mountModelChat(server, vendor, options);
  return Object.assign(controller, { origin: server.origin, requests: server.requests, close: () => server.close(), server });
}
