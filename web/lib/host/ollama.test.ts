// @vitest-environment happy-dom
import { describe, expect, test } from "vitest";
import { fakeBridgePerTest } from "./fake-bridge";
import { ollamaGet, ollamaPost } from "./ollama";

const fake = fakeBridgePerTest();

describe("on the desktop", () => {
  test.each([
    ["a reply text becomes 200 with that body", () => "{\"models\":[]}", 200, "{\"models\":[]}"],
    ["an empty reply stays an empty 200", () => "", 200, ""],
    [
      "a failure becomes 502 with the failure text",
      () => Promise.reject(new Error("Couldn't reach Ollama: Connection refused")),
      502,
      "Couldn't reach Ollama: Connection refused",
    ],
    ["a bare rejected text is the body too", () => Promise.reject("Ollama responded with 404 Not Found"), 502, "Ollama responded with 404 Not Found"],
  ])("ollamaGet: %s", async (_what, reply, status, body) => {
    const bridge = fake({ ollama_get: reply });
    const response = await ollamaGet("http://127.0.0.1:11434/api/tags");
    expect(response.status).toBe(status);
    expect(await response.text()).toBe(body);
    expect(bridge.calls).toEqual([{ cmd: "ollama_get", args: { url: "http://127.0.0.1:11434/api/tags" } }]);
  });

  test.each([
    [
      "Ollama's error status comes back with its own body",
      'Ollama request failed (404 Not Found): {"error":"model \\"llama3.1\\" not found, try pulling it first"}',
      404,
      '{"error":"model \\"llama3.1\\" not found, try pulling it first"}',
    ],
    ["a body with parentheses and lines stays whole", "Ollama request failed (500 Internal Server Error): a (b)\n): c", 500, "a (b)\n): c"],
    ["a code without a phrase", "Ollama request failed (599 <unknown status code>): e", 599, "e"],
    ["a status a response cannot carry stays the host's text", "Ollama request failed (304 Not Modified): x", 502, "Ollama request failed (304 Not Modified): x"],
    ["an unreachable server is 502", "Couldn't reach Ollama: Connection refused", 502, "Couldn't reach Ollama: Connection refused"],
    ["a body cut short is 502", "Transferred a partial file", 502, "Transferred a partial file"],
  ])("ollamaPost: %s", async (_what, failure, status, body) => {
    const bridge = fake({ ollama_post: () => Promise.reject(new Error(failure)) });
    const response = await ollamaPost("http://h/api/chat", "{\"a\":1}");
    expect(response.status).toBe(status);
    expect(await response.text()).toBe(body);
    expect(bridge.calls).toEqual([{ cmd: "ollama_post", args: { url: "http://h/api/chat", body: "{\"a\":1}" } }]);
  });

  test("ollamaGet keeps a status failure as the host's text", async () => {
    fake({ ollama_get: () => Promise.reject(new Error("Ollama request failed (404 Not Found): x")) });
    expect((await ollamaGet("http://h/api/tags")).status).toBe(502);
  });

  test("ollamaPost with an aborted signal fails at once and sends nothing", async () => {
    const bridge = fake({ ollama_post: () => "late" });
    const controller = new AbortController();
    controller.abort(new Error("some other reason"));
    await expect(ollamaPost("http://h/api/chat", "{}", controller.signal)).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.calls).toEqual([]);
  });

  test("ollamaPost aborted while the host works fails at once; the late answer is dropped", async () => {
    let answer: (text: string) => void = () => {};
    fake({ ollama_post: () => new Promise((resolve) => (answer = resolve)) });
    const controller = new AbortController();
    const call = ollamaPost("http://h/api/chat", "{}", controller.signal);
    controller.abort();
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
    answer("too late");
  });
});

