import { describe, expect, test } from "vitest";
import { DEFAULT_SETTINGS, EMPTY_GITHUB_SETTINGS, EMPTY_JIRA_SETTINGS } from "@/lib/settings/settings";
import { HttpStorageProvider } from "./http-storage-provider";
import { makeRun, makeSuite } from "./testing/fixtures";
import { summarizeSuite, type StorageProvider } from "./types";

interface Sent {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

// A server that answers every request with `reply` and records what it got.
function server(reply: (sent: Sent) => Response | Promise<Response> = () => new Response(null, { status: 204 })) {
  const sent: Sent[] = [];
  const fetch = (async (input: string, init: RequestInit) => {
    const request: Sent = {
      method: init.method ?? "GET",
      url: input,
      headers: init.headers as Record<string, string>,
      body: typeof init.body === "string" ? JSON.parse(init.body) : init.body,
    };
    sent.push(request);
    return reply(request);
  }) as unknown as typeof globalThis.fetch;
  const provider = new HttpStorageProvider({
    fetch,
    baseUrl: () => "https://api.example.test",
    userKey: () => "qa@example.com",
    now: () => "2026-05-01T00:00:00.000Z",
  });
  return { sent, provider };
}

const json = (value: unknown, status = 200) => new Response(JSON.stringify(value), { status });

describe("web-mode storage", () => {
  const suite = makeSuite({ id: "s-1" });
  const run = makeRun({ id: "r-1" });
  test.each<[string, (p: StorageProvider) => Promise<unknown>, string, string, unknown]>([
    ["setSettings", (p) => p.setSettings(DEFAULT_SETTINGS), "PUT", "/settings", DEFAULT_SETTINGS],
    ["setJiraSettings", (p) => p.setJiraSettings(EMPTY_JIRA_SETTINGS), "PUT", "/jira/settings", EMPTY_JIRA_SETTINGS],
    ["setTrelloSettings", (p) => p.setTrelloSettings({ apiKey: "k", token: "t", boardId: "b" }), "PUT", "/trello/settings", { apiKey: "k", token: "t", boardId: "b" }],
    ["saveTestSuite", (p) => p.saveTestSuite(suite), "POST", "/test-suites", suite],
    ["removeTestSuite", (p) => p.removeTestSuite("s-1"), "DELETE", "/test-suites/s-1", undefined],
    ["logActivity", (p) => p.logActivity("Generated \"Checkout\"", "s-1", "e-1"), "POST", "/activity-log",
      { id: "e-1", message: "Generated \"Checkout\"", timestamp: "2026-05-01T00:00:00.000Z", suiteId: "s-1" }],
    ["clearActivity", (p) => p.clearActivity(), "DELETE", "/activity-log", undefined],
    ["listExecutionRuns of a suite", (p) => p.listExecutionRuns("s-1"), "GET", "/execution-runs?suiteId=s-1", undefined],
    ["saveExecutionRun", (p) => p.saveExecutionRun(run), "POST", "/execution-runs", run],
    ["removeEvidenceItem", (p) => p.removeEvidenceItem("i-1"), "DELETE", "/evidence/i-1", undefined],
    ["removeEvidenceCase", (p) => p.removeEvidenceCase("c-1"), "DELETE", "/evidence-cases/c-1", undefined],
    ["listKnowledgeCategories", (p) => p.listKnowledgeCategories(), "GET", "/knowledge-categories", undefined],
    ["removeKnowledgeArticle", (p) => p.removeKnowledgeArticle("kb-1"), "DELETE", "/knowledge-articles/kb-1", undefined],
    ["markMigrated", (p) => p.markMigrated(), "POST", "/migration-status", undefined],
    ["an id that would leave its path", (p) => p.removeTestSuite("../settings?x=1"), "DELETE", "/test-suites/..%2Fsettings%3Fx%3D1", undefined],
  ])("%s sends one request with the user header", async (_, call, method, path, body) => {
    const { sent, provider } = server();
    await call(provider);
    expect(sent).toEqual([
      {
        method,
        url: `https://api.example.test/api${path}`,
        headers: { "Content-Type": "application/json", "x-user-email": "qa@example.com" },
        body,
      },
    ]);
  });

  test("updateTestSuite reads the suite, applies the change and patches it", async () => {
    const { sent, provider } = server((request) => (request.method === "GET" ? json(suite) : new Response(null, { status: 204 })));
    const updated = await provider.updateTestSuite("s-1", (s) => ({ ...s, featureName: "Renamed" }));
    expect(updated).toEqual({ ...suite, featureName: "Renamed" });
    expect(sent.map((r) => [r.method, r.url.replace("https://api.example.test/api", ""), r.body])).toEqual([
      ["GET", "/test-suites/s-1", undefined],
      ["PATCH", "/test-suites/s-1", { ...suite, featureName: "Renamed" }],
    ]);
  });

  const reads: Array<[string, (p: StorageProvider) => Promise<unknown>, unknown]> = [
    ["getSettings", (p) => p.getSettings(), DEFAULT_SETTINGS],
    ["getJiraSettings", (p) => p.getJiraSettings(), EMPTY_JIRA_SETTINGS],
    ["getGithubSettings", (p) => p.getGithubSettings(), EMPTY_GITHUB_SETTINGS],
    ["listTestSuites", (p) => p.listTestSuites(), []],
    ["listTestSuiteSummaries", (p) => p.listTestSuiteSummaries(), []],
    ["getTestSuite", (p) => p.getTestSuite("s-1"), undefined],
    ["listActivity", (p) => p.listActivity(), { entries: [], clearedAt: null }],
    ["listExecutionRuns", (p) => p.listExecutionRuns(), []],
    ["listEvidenceItems", (p) => p.listEvidenceItems(), []],
    ["listKnowledgeArticles", (p) => p.listKnowledgeArticles(), []],
    ["listKnowledgeCategories", (p) => p.listKnowledgeCategories(), []],
  ];

  test.each(reads)("%s with nothing stored gives its default", async (_, read, fallback) => {
    for (const reply of [() => json({ error: "not found" }, 404), () => new Response("", { status: 200 }), () => new Response(null, { status: 204 }), () => json(null)]) {
      const { provider } = server(reply);
      expect(await read(provider)).toEqual(fallback);
    }
  });

  // A default taken for the stored record would be written over it by the next edit.
  test.each(reads)("a failing %s raises instead of giving its default", async (_, read) => {
    const failures: Array<[() => Response | Promise<Response>, string]> = [
      [() => json({ error: "boom" }, 500), "failed with 500"],
      [() => new Response("", { status: 503 }), "failed with 503"],
      [() => new Response("<html>", { status: 200 }), "answered something that is not JSON"],
      [() => Promise.reject(new TypeError("Failed to fetch")), "Failed to fetch"],
    ];
    for (const [reply, message] of failures) {
      const { provider } = server(reply);
      await expect(read(provider)).rejects.toThrow(message);
    }
  });

  test("an unreachable or unclear migration status counts as migrated", async () => {
    for (const reply of [() => json({ error: "boom" }, 500), () => new Response("<html>", { status: 200 }), () => Promise.reject(new TypeError("Failed to fetch"))]) {
      const { provider } = server(reply);
      expect(await provider.isMigrated()).toBe(true);
    }
  });

  test("reads give the server's answer", async () => {
    const { provider } = server(() => json({ migrated: false }));
    expect(await provider.isMigrated()).toBe(false);
    const suites = server(() => json([suite]));
    expect(await suites.provider.listTestSuites()).toEqual([suite]);
    // The server keeps no summaries: the list is read whole and summarised here.
    expect(await suites.provider.listTestSuiteSummaries()).toEqual([summarizeSuite(suite)]);
    const one = server(() => json(suite));
    expect(await one.provider.getTestSuite("s-1")).toEqual(suite);
    expect(one.sent.map((r) => r.url)).toEqual(["https://api.example.test/api/test-suites/s-1"]);
  });

  test.each<[string, (p: StorageProvider) => Promise<unknown>, string]>([
    ["setSettings", (p) => p.setSettings(DEFAULT_SETTINGS), "Request to /settings failed with 503"],
    ["saveTestSuite", (p) => p.saveTestSuite(suite), "Request to /test-suites failed with 503"],
    ["updateTestSuite (its read)", (p) => p.updateTestSuite("s-1", (s) => s), "Request to /test-suites/s-1 failed with 503"],
    ["logActivity", (p) => p.logActivity("x"), "Request to /activity-log failed with 503"],
    ["removeKnowledgeCategory", (p) => p.removeKnowledgeCategory("c"), "Request to /knowledge-categories/c failed with 503"],
    ["markMigrated", (p) => p.markMigrated(), "Request to /migration-status failed with 503"],
  ])("a failing %s raises", async (_, write, message) => {
    const { provider } = server(() => new Response("", { status: 503 }));
    await expect(write(provider)).rejects.toThrow(message);
  });
});
