// Web mode: no bridge object, the platform's own fetch.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { ollamaGet, ollamaPost } from "./ollama";

describe("in web mode", () => {
  let server: Server;
  let base: string;
  const seen: Array<{ method?: string; url?: string; type?: string; body: string }> = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      let body = "";
      request.on("data", (chunk: Buffer) => (body += chunk.toString()));
      request.on("end", () => {
        if (request.method !== "OPTIONS") seen.push({ method: request.method, url: request.url, type: request.headers["content-type"], body });
        response.setHeader("Access-Control-Allow-Origin", "*");
        response.setHeader("Access-Control-Allow-Headers", "*");
        if (request.url === "/slow") return void setTimeout(() => response.end("{}"), 1000);
        response.end("{\"ok\":true}");
      });
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  test("ollamaGet fetches the address", async () => {
    const response = await ollamaGet(`${base}/api/tags`);
    expect(response.status).toBe(200);
    expect(await response.json()).toEqual({ ok: true });
  });

  test("ollamaGet rejects on its time-out", async () => {
    await expect(ollamaGet(`${base}/slow`, 50)).rejects.toBeTruthy();
  });

  test("ollamaGet rejects when nothing listens", async () => {
    await expect(ollamaGet("http://127.0.0.1:9/api/tags", 2000)).rejects.toBeTruthy();
  });

  test("ollamaPost posts JSON with the caller's body", async () => {
    seen.length = 0;
    await ollamaPost(`${base}/api/chat`, "{\"model\":\"x\"}");
    // A late request of an earlier test may still arrive on a busy machine.
    expect(seen.filter((request) => request.url === "/api/chat")).toEqual([{ method: "POST", url: "/api/chat", type: "application/json", body: "{\"model\":\"x\"}" }]);
  });

  test("ollamaPost aborted mid-flight rejects with AbortError", async () => {
    const controller = new AbortController();
    const call = ollamaPost(`${base}/slow`, "{}", controller.signal);
    setTimeout(() => controller.abort(new Error("custom")), 20);
    await expect(call).rejects.toMatchObject({ name: "AbortError" });
  });
});
