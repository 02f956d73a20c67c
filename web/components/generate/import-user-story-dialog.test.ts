import { afterEach, describe, expect, test, vi } from "vitest";
import { EMPTY_GITHUB_SETTINGS, EMPTY_JIRA_SETTINGS, EMPTY_TRELLO_SETTINGS } from "@/lib/settings/settings";
import { emptyResultText, isTrackerConnected, loadWorkItems, projectLabel } from "./import-user-story-dialog";

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("web-mode story search", () => {
  test("asks the server with the applied search and the user header", async () => {
    const fetch = vi.fn<typeof globalThis.fetch>(async () => Response.json([{ key: "KAN-1" }]));
    vi.stubGlobal("fetch", fetch);
    const items = await loadWorkItems("jira", EMPTY_JIRA_SETTINGS, { project: "PROJ", keyword: "login page" }, new AbortController().signal);
    expect(items).toEqual([{ key: "KAN-1" }]);
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/api/jira/work-items?projectKey=PROJ&q=login+page");
    expect(init?.headers).toEqual({ "x-user-email": "local-guest" });

    await loadWorkItems("trello", EMPTY_TRELLO_SETTINGS, {}, new AbortController().signal);
    expect(fetch.mock.calls[1][0]).toBe("/api/trello/work-items");
  });

  test.each([
    ["the reply's message", async () => Response.json({ message: "Token expired." }, { status: 401 }), "Token expired."],
    ["no message", async () => new Response("<html>", { status: 502 }), "Couldn't load GitHub work items."],
    ["an OK reply that is not a list", async () => Response.json({ items: [] }), "Couldn't load GitHub work items."],
    [
      "no answer at all",
      async () => {
        throw new TypeError("Failed to fetch");
      },
      "Couldn't reach GitHub.",
    ],
  ])("a failure with %s reads as the user should see it", async (_case, reply, message) => {
    vi.stubGlobal("fetch", vi.fn(reply));
    await expect(loadWorkItems("github", EMPTY_GITHUB_SETTINGS, {}, new AbortController().signal)).rejects.toThrow(message);
  });
});

describe("texts of the story list", () => {
  test.each([
    ["Jira default project", projectLabel("jira", { ...EMPTY_JIRA_SETTINGS, defaultProjectKey: "PROJ" }, {}), undefined, "No stories found in PROJ."],
    [
      "Jira applied project and key",
      projectLabel("jira", { ...EMPTY_JIRA_SETTINGS, defaultProjectKey: "PROJ" }, { project: "SHOP" }),
      "KAN-1",
      'No stories found in SHOP matching "KAN-1".',
    ],
    ["GitHub repository", projectLabel("github", { owner: "acme", repo: "web", token: "t" }, {}), undefined, "No stories found in acme/web."],
    ["Trello has no label", projectLabel("trello", EMPTY_TRELLO_SETTINGS, {}), undefined, "No stories found."],
  ])("%s", (_case, label, keyword, text) => {
    expect(emptyResultText(label, keyword)).toBe(text);
  });

  test.each([
    ["Jira without a token", "jira", { baseUrl: "https://x", email: "a@b", apiToken: "", defaultProjectKey: "P" }, false],
    ["Jira without a default project", "jira", { baseUrl: "https://x", email: "a@b", apiToken: "t", defaultProjectKey: "" }, true],
    ["Trello complete", "trello", { apiKey: "k", token: "t", boardId: "b" }, true],
  ] as const)("%s: connected %s", (_case, tracker, settings, connected) => {
    expect(isTrackerConnected(tracker, settings)).toBe(connected);
  });
});
