// @vitest-environment happy-dom
import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from "vitest";
import { installFakeBridge } from "@/lib/host/fake-bridge";
import {
  checkCloudConnection,
  checkOllamaConnection,
  detectCloudModels,
  detectOllamaModels,
  includesOllamaModel,
  ollamaTagsUrl,
  parseModelList,
  parseOllamaModels,
  recommendOllamaModel,
} from "./model-detection";
import {
  startFakeAnthropicModels,
  startFakeGeminiModels,
  startFakeOllamaTags,
  startFakeOpenAiModels,
} from "../../../tests/fakes/model-lists.mjs";
import { startScriptedServer } from "../../../tests/fakes/scripted-server.mjs";

describe("model lists", () => {
  test.each([
    [
      "OpenAI keeps the chat families, sorted by code units",
      "openai" as const,
      { data: [{ id: "o3-mini" }, { id: "gpt-4o" }, { id: "dall-e-3" }, { id: "chatgpt-4o-latest" }, { id: "o1" }, { id: "o4-mini" }, { id: "whisper-1" }, { id: "GPT-5" }, { id: "text-gpt-4" }] },
      ["chatgpt-4o-latest", "gpt-4o", "o1", "o3-mini", "o4-mini"],
    ],
    [
      "Gemini keeps generateContent models without the models/ prefix",
      "gemini" as const,
      {
        models: [
          { name: "models/gemini-2.0-flash", supportedGenerationMethods: ["generateContent"] },
          { name: "models/text-embedding-004", supportedGenerationMethods: ["embedContent"] },
          { name: "models/aqa" },
          { name: "models/gemini-1.5-pro", supportedGenerationMethods: ["countTokens", "generateContent"] },
        ],
      },
      ["gemini-1.5-pro", "gemini-2.0-flash"],
    ],
    [
      "Anthropic keeps the reply's order",
      "anthropic" as const,
      { data: [{ id: "claude-sonnet" }, { id: "claude-opus" }, { id: "claude-haiku" }] },
      ["claude-sonnet", "claude-opus", "claude-haiku"],
    ],
    ["a missing data array is empty", "openai" as const, { object: "list" }, []],
    ["a models value that is not a list is empty", "gemini" as const, { models: "oops" }, []],
    ["a reply that is not an object is empty", "anthropic" as const, null, []],
    ["entries without a text id are skipped", "anthropic" as const, { data: [{ id: 7 }, "x", null, { id: "claude-a" }] }, ["claude-a"]],
  ])("%s", (_what, provider, reply, expected) => {
    expect(parseModelList(provider, reply)).toEqual(expected);
  });

  test.each([
    ["names in order", { models: [{ name: "b:latest" }, { name: "a:7b" }] }, ["b:latest", "a:7b"]],
    ["no models member", {}, []],
    ["entries without a name", { models: [{ model: "x" }, { name: "" }, { name: "ok" }] }, ["ok"]],
  ])("Ollama tags: %s", (_what, reply, expected) => {
    expect(parseOllamaModels(reply)).toEqual(expected);
  });

  test.each([
    ["an untagged setting matches :latest", ["llama3.1:latest"], "llama3.1", true],
    ["a :latest setting matches the untagged name", ["llama3.1"], "llama3.1:latest", true],
    ["another tag is another model", ["llama3.1:8b"], "llama3.1", false],
    ["an exact name", ["phi3:mini"], "phi3:mini", true],
  ])("Ollama names: %s", (_what, models, model, expected) => {
    expect(includesOllamaModel(models, model)).toBe(expected);
  });

  test.each([
    ["http://127.0.0.1:11434/", "http://127.0.0.1:11434/api/tags"],
    ["http://127.0.0.1:11434", "http://127.0.0.1:11434/api/tags"],
  ])("tags of %s are fetched from %s", (host, url) => {
    expect(ollamaTagsUrl(host)).toBe(url);
  });
});

describe("recommended Ollama model", () => {
  test.each([
    [undefined, 8, "llama3.1:8b", "Couldn't detect your hardware (only supported in Chromium browsers). This is a safe general-purpose default."],
    [2, 16, "gemma2:2b", "Your browser reports ~2GB RAM. A small model will run far more comfortably."],
    [4, 16, "phi3:mini", "Your browser reports ~4GB RAM. A compact model is a safer fit."],
    [8, 12, "qwen2.5:14b", "Your browser reports 8GB+ RAM and 12 CPU cores. Likely enough headroom for a larger model."],
    [16, 8, "llama3.1:8b", "Your browser reports ~16GB RAM. A solid mid-size model for typical hardware."],
    [8, undefined, "llama3.1:8b", "Your browser reports ~8GB RAM. A solid mid-size model for typical hardware."],
  ])("memory %s GB with %s processors gives %s", (memory, cores, model, reason) => {
    expect(recommendOllamaModel(memory, cores)).toEqual({ model, reason });
  });
});

describe("against the vendors on the desktop", () => {
  let anthropic: Awaited<ReturnType<typeof startFakeAnthropicModels>>;
  let openai: Awaited<ReturnType<typeof startFakeOpenAiModels>>;
  let gemini: Awaited<ReturnType<typeof startFakeGeminiModels>>;
  let remove: () => void;

  beforeAll(async () => {
    [anthropic, openai, gemini] = await Promise.all([startFakeAnthropicModels(), startFakeOpenAiModels(), startFakeGeminiModels()]);
    window.__TEVARION_TEST_VENDOR_URLS__ = { anthropic: anthropic.origin, openai: openai.origin, gemini: gemini.origin };
    remove = installFakeBridge({}).remove;
  });
  afterAll(async () => {
    remove();
    delete window.__TEVARION_TEST_VENDOR_URLS__;
    await Promise.all([anthropic.close(), openai.close(), gemini.close()]);
  });

  test.each([
    ["anthropic" as const, "sk-ant-test", ["claude-opus-4-8", "claude-sonnet-4-5"]],
    ["openai" as const, "sk-openai-test", ["gpt-4o", "o3-mini"]],
    ["gemini" as const, "gemini-test", ["gemini-2.0-flash"]],
  ])("%s lists its models for a good key", async (provider, key, models) => {
    await expect(detectCloudModels(provider, key)).resolves.toEqual(models);
    await expect(checkCloudConnection(provider, key)).resolves.toBe(true);
  });

  test.each([
    ["anthropic" as const, "Anthropic responded with 401"],
    ["openai" as const, "OpenAI responded with 401"],
    ["gemini" as const, "Gemini responded with 400"],
  ])("%s with a wrong key fails with %s", async (provider, message) => {
    await expect(detectCloudModels(provider, "wrong")).rejects.toThrow(message);
    await expect(checkCloudConnection(provider, "wrong")).resolves.toBe(false);
  });

  test("each vendor gets its own credential header and never the key in the address", async () => {
    for (const fake of [anthropic, openai, gemini]) fake.reset();
    await detectCloudModels("anthropic", "k1").catch(() => {});
    await detectCloudModels("openai", "k2").catch(() => {});
    await detectCloudModels("gemini", "k 3&x").catch(() => {});
    const get = (requests: typeof anthropic.requests) => requests.find((request) => request.method === "GET")!;
    expect(get(anthropic.requests).headers).toMatchObject({ "x-api-key": "k1", "anthropic-version": "2023-06-01" });
    expect(get(openai.requests).headers).toMatchObject({ authorization: "Bearer k2" });
    expect(get(gemini.requests)).toMatchObject({ path: "/v1beta/models", query: {}, headers: { "x-goog-api-key": "k 3&x" } });
  });

  test("a reply that is not JSON fails with a clear message", async () => {
    const server = await startScriptedServer();
    server.reply("GET", "/v1/models", { status: 200, body: "<html>proxy login</html>" });
    window.__TEVARION_TEST_VENDOR_URLS__ = { ...window.__TEVARION_TEST_VENDOR_URLS__, openai: server.origin };
    try {
      await expect(detectCloudModels("openai", "k")).rejects.toThrow("OpenAI sent a reply that is not JSON.");
    } finally {
      window.__TEVARION_TEST_VENDOR_URLS__ = { ...window.__TEVARION_TEST_VENDOR_URLS__, openai: openai.origin };
      await server.close();
    }
  });

  test("a vendor that cannot be reached is named, not the engine's own words", async () => {
    const server = await startScriptedServer();
    const closed = server.origin;
    await server.close();
    window.__TEVARION_TEST_VENDOR_URLS__ = { ...window.__TEVARION_TEST_VENDOR_URLS__, openai: closed };
    try {
      await expect(detectCloudModels("openai", "k")).rejects.toThrow(/^Couldn't reach OpenAI\. Check your internet connection\.$/);
    } finally {
      window.__TEVARION_TEST_VENDOR_URLS__ = { ...window.__TEVARION_TEST_VENDOR_URLS__, openai: openai.origin };
    }
  });

  test("no key detects nothing and sends nothing", async () => {
    openai.reset();
    await expect(detectCloudModels("openai", "")).resolves.toEqual([]);
    expect(openai.requests).toEqual([]);
  });
});

describe("Ollama", () => {
  let remove: (() => void) | undefined;
  afterEach(() => {
    remove?.();
    remove = undefined;
  });

  test("on the desktop the tags come through the host", async () => {
    const bridge = installFakeBridge({ ollama_get: () => JSON.stringify({ models: [{ name: "qwen2.5:14b" }] }) });
    remove = bridge.remove;
    await expect(detectOllamaModels("http://127.0.0.1:11434/")).resolves.toEqual(["qwen2.5:14b"]);
    await expect(checkOllamaConnection("http://127.0.0.1:11434/")).resolves.toBe(true);
    expect(bridge.calls.map((call) => call.args.url)).toEqual(["http://127.0.0.1:11434/api/tags", "http://127.0.0.1:11434/api/tags"]);
  });

  test("on the desktop an unreachable server reads as status 502", async () => {
    remove = installFakeBridge({ ollama_get: () => Promise.reject(new Error("Couldn't reach Ollama: Connection refused")) }).remove;
    await expect(detectOllamaModels("http://127.0.0.1:1")).rejects.toThrow("Ollama responded with 502");
    await expect(checkOllamaConnection("http://127.0.0.1:1")).resolves.toBe(false);
  });

  test("in web mode the tags come from the server itself", async () => {
    const ollama = await startFakeOllamaTags({ models: ["llama3.1:latest", "phi3:mini"] });
    try {
      await expect(detectOllamaModels(`${ollama.origin}/`)).resolves.toEqual(["llama3.1:latest", "phi3:mini"]);
      ollama.reply("GET", "/api/tags", { status: 200, body: "{not json" });
      await expect(detectOllamaModels(ollama.origin)).rejects.toThrow("Ollama sent a reply that is not JSON.");
      ollama.reply("GET", "/api/tags", { status: 500, json: { error: "boom" } });
      await expect(detectOllamaModels(ollama.origin)).rejects.toThrow("Ollama responded with 500");
      await expect(checkOllamaConnection(ollama.origin)).resolves.toBe(false);
    } finally {
      await ollama.close();
    }
  });
});

describe("web mode through the API", () => {
  let api: Awaited<ReturnType<typeof startScriptedServer>>;
  beforeAll(async () => {
    api = await startScriptedServer();
    vi.stubEnv("NEXT_PUBLIC_API_BASE_URL", api.origin);
  });
  afterAll(async () => {
    vi.unstubAllEnvs();
    await api.close();
  });

  test.each([
    ["the listed models", { status: 200, json: { models: ["m1", "m2"] } }, { models: ["m1", "m2"] }],
    ["a missing list as empty", { status: 200, json: {} }, { models: [] }],
    ["the server's error text", { status: 401, json: { error: "Invalid API key" } }, { error: "Invalid API key" }],
    ["the status without an error text", { status: 500, body: "" }, { error: "Request failed with 500" }],
  ])("detection gives %s", async (_what, reply, expected) => {
    api.reset();
    api.reply("POST", "/api/models", reply);
    const outcome = await detectCloudModels("openai", "sk-1").then(
      (models) => ({ models }),
      (error: Error) => ({ error: error.message }),
    );
    expect(outcome).toEqual(expected);
    const post = api.requests.find((request) => request.method === "POST")!;
    expect(JSON.parse(post.body)).toEqual({ provider: "openai" });
    expect(post.headers).toMatchObject({ "content-type": "application/json", "x-api-key": "sk-1" });
  });

  test.each([
    ["connected true", { status: 200, json: { connected: true } }, true],
    ["connected false", { status: 200, json: { connected: false } }, false],
    ["connected as a text", { status: 200, json: { connected: "true" } }, false],
    ["an error status", { status: 500, json: { connected: true } }, false],
    ["a reply that is not JSON", { status: 200, body: "ok" }, false],
  ])("the status check with %s", async (_what, reply, expected) => {
    api.reply("POST", "/api/provider-status", reply);
    await expect(checkCloudConnection("anthropic", "sk-1")).resolves.toBe(expected);
  });
});
