import { afterAll, beforeAll, beforeEach, describe, expect, test } from "vitest";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { mountModelChat, startFakeModelChat, type FakeModelChat, type ModelChatController } from "../../../tests/fakes/model-chat.mjs";
import { summaryCards, type KanbanCard } from "./cards";
import { missingKeyText, summarizeBoard } from "./summarize";

let server: FakeModelChat;
let ollama: ModelChatController;
let settings: AppSettings;
beforeAll(async () => {
  server = await startFakeModelChat("anthropic");
  ollama = mountModelChat(server.server, "ollama");
  settings = { ...DEFAULT_SETTINGS, activeProvider: "ollama", ollama: { host: server.origin, model: "llama3.1" } };
});
afterAll(() => server.close());
beforeEach(() => {
  server.requests.length = 0;
  ollama.clear();
});

const base: KanbanCard = {
  id: "card-1",
  title: "Fix login",
  notes: "Fails on Safari",
  taskType: "Bug",
  priority: "High",
  labels: ["auth"],
  dueDate: "2026-03-01",
  column: "done",
  createdAt: "2026-01-01T00:00:00.000Z",
  evidenceIds: ["ev-1"],
  attachments: [],
  pinned: true,
  deletedAt: null,
};
const board = [base, { ...base, id: "card-2", title: "Binned", deletedAt: "2026-01-02T00:00:00.000Z" }];

describe("the board summary through Ollama", () => {
  test("sends every live card, reduced, in one non-streamed request", async () => {
    ollama.answer({ summary: "One bug is done.", highlights: ["Login fixed"] });
    await expect(summarizeBoard({ cards: summaryCards(board) }, settings)).resolves.toEqual({
      summary: "One bug is done.",
      highlights: ["Login fixed"],
    });
    const [call] = ollama.calls();
    expect(call.json.stream).toBe(false);
    const prompt = JSON.stringify(call.json.messages);
    expect(prompt).toContain("Fix login");
    expect(prompt).toContain("Fails on Safari");
    expect(prompt).not.toContain("Binned");
    expect(prompt).not.toContain("ev-1");
  });

  test.each([
    ["an answer that is not JSON", (f: ModelChatController) => f.answer("The board looks fine."), /^The model's answer is not valid JSON/],
    [
      "a model that is not installed",
      (f: ModelChatController) => f.reply({ status: 404, json: { error: 'model "llama3.1" not found' } }),
      /^Ollama model "llama3.1" isn't installed/,
    ],
  ])("%s fails with its own message", async (_, script, message) => {
    script(ollama);
    await expect(summarizeBoard({ cards: summaryCards(board) }, settings)).rejects.toThrow(message);
  });
});

test.each([
  ["Ollama needs no key", { activeProvider: "ollama" }, null],
  ["a cloud provider with a key", { activeProvider: "openai", openai: { apiKey: "sk", model: "gpt-4o" } }, null],
  ["Anthropic without a key", { activeProvider: "anthropic" }, "Add your Anthropic (Claude) API key in Settings before summarizing with AI."],
  ["a key of blanks only", { activeProvider: "gemini", gemini: { apiKey: "  ", model: "m" } }, "Add your Google Gemini API key in Settings before summarizing with AI."],
] as const)("key check: %s", (_, change, expected) => {
  expect(missingKeyText({ ...DEFAULT_SETTINGS, ...change } as AppSettings)).toBe(expected);
});
