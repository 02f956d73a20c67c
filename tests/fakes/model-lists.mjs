// Loopback fakes of the model vendors' model-list endpoints and of a local
// Ollama server's tags endpoint. Each checks the credential the way its
// vendor does and answers 401 otherwise; `models` may be replaced at any time,
// and `reply` (from the scripted server) overrides a route with anything,
// such as a malformed list.
//
//   const openai = await startFakeOpenAiModels({ apiKey: "sk-test", models: ["gpt-4o", "dall-e-3"] });
//   vendorUrls.openai = openai.origin; ... openai.requests

import { startScriptedServer } from "./scripted-server.mjs";

const json = (status, value) => ({ status, json: value });

export async function startFakeAnthropicModels({ apiKey = "sk-ant-test", models = ["claude-opus-4-8", "claude-sonnet-4-5"] } = {}) {
  const server = await startScriptedServer();
  const fake = { ...server, models: [...models] };
  server.reply("GET", "/v1/models", (request) => {
    if (request.headers["x-api-key"] !== apiKey) {
      return json(401, { type: "error", error: { type: "authentication_error", message: "invalid x-api-key" } });
    }
    if (!request.headers["anthropic-version"]) {
      return json(400, { type: "error", error: { type: "invalid_request_error", message: "anthropic-version header is required" } });
    }
    return json(200, { data: fake.models.map((id) => ({ type: "model", id, display_name: id })), has_more: false });
  });
  return fake;
}

export async function startFakeOpenAiModels({ apiKey = "sk-openai-test", models = ["gpt-4o", "o3-mini", "dall-e-3", "whisper-1"] } = {}) {
  const server = await startScriptedServer();
  const fake = { ...server, models: [...models] };
  server.reply("GET", "/v1/models", (request) => {
    if (request.headers.authorization !== `Bearer ${apiKey}`) {
      return json(401, { error: { message: "Incorrect API key provided.", type: "invalid_request_error", code: "invalid_api_key" } });
    }
    return json(200, { object: "list", data: fake.models.map((id) => ({ id, object: "model", owned_by: "system" })) });
  });
  return fake;
}

// `models` are { name, methods } or plain names (which support generateContent).
export async function startFakeGeminiModels({ apiKey = "gemini-test", models = ["gemini-2.0-flash", { name: "text-embedding-004", methods: ["embedContent"] }] } = {}) {
  const server = await startScriptedServer();
  const fake = { ...server, models: [...models] };
  server.reply("GET", "/v1beta/models", (request) => {
    const sent = request.headers["x-goog-api-key"] ?? request.query.key;
    if (sent !== apiKey) {
      return json(400, { error: { code: 400, message: "API key not valid. Please pass a valid API key.", status: "INVALID_ARGUMENT" } });
    }
    const entries = fake.models.map((model) => {
      const { name, methods } = typeof model === "string" ? { name: model, methods: ["generateContent", "countTokens"] } : model;
      return { name: `models/${name}`, displayName: name, supportedGenerationMethods: methods };
    });
    return json(200, { models: entries });
  });
  return fake;
}

export async function startFakeOllamaTags({ models = ["llama3.1:latest"] } = {}) {
  const server = await startScriptedServer();
  const fake = { ...server, models: [...models] };
  server.reply("GET", "/api/tags", () =>
    json(200, { models: fake.models.map((name) => ({ name, model: name, size: 4_920_000_000, details: { family: "llama" } })) }),
  );
  return fake;
}

// A bare scripted server, for replies no vendor sends on purpose (malformed
// lists, the web-mode API's model routes).
