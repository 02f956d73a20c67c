import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import type { GithubSettings } from "@/lib/settings/settings";
import { startFakeGithub, type FakeGithub } from "../../../tests/fakes/github.mjs";
import { githubCreateIssue, githubSearchWorkItems, githubTestConnection } from "./github";
import type { NewBugReport } from "./types";

let github: FakeGithub;
const settings: GithubSettings = { owner: "acme", repo: "shop", token: "gh-token" };

const issue = (number: number, extra: Record<string, unknown> = {}) => ({ number, title: `Issue ${number}`, body: null, state: "open", labels: [], ...extra });

beforeAll(() => {
  vi.stubGlobal("window", {});
});
afterAll(() => {
  vi.unstubAllGlobals();
});

beforeEach(async () => {
  github = await startFakeGithub({
    issues: [
      issue(1, { body: "User Story:\nAs a user\n\nAcceptance Criteria\n- ok", labels: [{ name: "checkout" }, "web", { name: "" }] }),
      issue(2, { pull_request: { url: "x" } }),
      issue(3),
    ],
  });
  window.__TEVARION_TEST_VENDOR_URLS__ = { github: github.origin };
});

afterEach(async () => {
  await github.close();
});

const bug: NewBugReport = {
  title: "Checkout fails",
  description: "Paying fails",
  stepsToReproduce: ["Open cart"],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  priority: "High",
};

test("test connection reads the repository with the API headers", async () => {
  await expect(githubTestConnection(settings)).resolves.toEqual({ displayName: "acme/shop" });
  const [request] = github.requests;
  expect(request).toMatchObject({ method: "GET", path: "/repos/acme/shop" });
  expect(request.headers).toMatchObject({
    authorization: "Bearer gh-token",
    accept: "application/vnd.github+json",
    "x-github-api-version": "2022-11-28",
    "content-type": "application/json",
  });
});

test("owner and repository are sent as single path segments", async () => {
  await expect(githubTestConnection({ ...settings, owner: "acme/shop/issues?x=", repo: "a#b" })).rejects.toMatchObject({
    message: "Repository not found. Check the owner and repo name.",
    status: 404,
  });
  expect(github.requests[0].path).toBe("/repos/acme%2Fshop%2Fissues%3Fx%3D/a%23b");
});

test.each([".", ".."])("a repository named %j is refused before anything is sent", async (repo) => {
  await expect(githubTestConnection({ ...settings, repo })).rejects.toMatchObject({
    name: "IntegrationApiError",
    message: `"${repo}" can't be used in a request address.`,
    status: 400,
  });
  expect(github.requests).toHaveLength(0);
});

describe("search", () => {
  test("open issues without pull requests become work items", async () => {
    const items = await githubSearchWorkItems(settings);
    expect(github.requests[0]).toMatchObject({ method: "GET", path: "/repos/acme/shop/issues", query: { state: "open", per_page: "50" } });
    expect(items).toEqual([
      { source: "github", key: "#1", summary: "Issue 1", description: "As a user", acceptanceCriteria: "- ok", status: "open", project: "checkout, web" },
      { source: "github", key: "#3", summary: "Issue 3", description: "", status: "open", project: "acme/shop" },
    ]);
  });

  test("50 entries of which 10 are pull requests give 40 work items", async () => {
    github.state.issues.splice(0, github.state.issues.length, ...Array.from({ length: 50 }, (_, i) => issue(i + 1, i % 5 === 0 ? { pull_request: {} } : {})));
    await expect(githubSearchWorkItems(settings)).resolves.toHaveLength(40);
  });

  test.each([
    { name: "no owner", patch: { owner: "" } },
    { name: "no repository", patch: { repo: "" } },
  ])("$name: nothing is sent", async ({ patch }) => {
    await expect(githubSearchWorkItems({ ...settings, ...patch })).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: "A GitHub owner and repository are required to search for issues.",
      status: 400,
    });
    expect(github.requests).toHaveLength(0);
  });
});

describe("create issue", () => {
  test("posts the Markdown body with the bug and priority labels", async () => {
    const created = await githubCreateIssue(settings, bug);
    expect(created).toEqual({ id: "40", key: "#40", url: `${github.origin}/acme/shop/issues/40` });
    expect(github.requests[0]).toMatchObject({ method: "POST", path: "/repos/acme/shop/issues" });
    expect(JSON.parse(github.requests[0].body)).toEqual({
      title: "Checkout fails",
      body: "Paying fails\n\n**Steps to Reproduce:**\n1. Open cart\n\n**Expected Result:** Order placed\n**Actual Result:** Error 500",
      labels: ["bug", "priority: high"],
    });
  });

  test("without an owner nothing is sent", async () => {
    await expect(githubCreateIssue({ ...settings, owner: "" }, bug)).rejects.toMatchObject({
      message: "A GitHub owner and repository are required to file a bug.",
      status: 400,
    });
    expect(github.requests).toHaveLength(0);
  });

  test.each([
    { name: "validation errors", title: "", reply: undefined, want: "Couldn't create GitHub issue: Validation Failed title: missing_field", status: 422 },
    { name: "an empty 500", title: "t", reply: { status: 500, body: "" }, want: "Couldn't create GitHub issue (500).", status: 500 },
    {
      name: "error messages, and defaults for a bare error",
      title: "t",
      reply: { status: 422, json: { message: "Nope", errors: [{ message: "Labels are invalid." }, {}, { field: "body", code: "too_long" }] } },
      want: "Couldn't create GitHub issue: Nope Labels are invalid. field: invalid body: too_long",
      status: 422,
    },
    { name: "bad credentials", title: "t", token: "wrong", reply: undefined, want: "Invalid GitHub credentials.", status: 401 },
  ])("failure: $name", async ({ title, token, reply, want, status }) => {
    if (reply) github.reply("POST", "/repos/acme/shop/issues", reply);
    await expect(githubCreateIssue({ ...settings, token: token ?? settings.token }, { ...bug, title })).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: want,
      status,
    });
  });
});
