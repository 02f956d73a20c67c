import { afterEach, beforeEach, describe, expect, test } from "vitest";
import type { JiraSettings } from "@/lib/settings/settings";
import { startFakeJira, type FakeJira } from "../../../tests/fakes/jira.mjs";
import { IntegrationApiError } from "./errors";
import { jiraAttachFile, jiraCreateBugIssue, jiraSearchWorkItems, jiraTestConnection } from "./jira";
import type { NewBugReport } from "./types";

let jira: FakeJira;
let settings: JiraSettings;

beforeEach(async () => {
  jira = await startFakeJira({
    issues: [
      {
        key: "PROJ-12",
        fields: {
          summary: "Pay by card",
          description: {
            type: "doc",
            version: 1,
            content: [
              { type: "paragraph", content: [{ type: "text", text: "As a shopper I pay by card" }] },
              { type: "paragraph", content: [{ type: "text", text: "Acceptance Criteria" }] },
              { type: "bulletList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "card accepted" }] }] }] },
            ],
          },
          status: { name: "In Progress" },
          components: [{ name: "Checkout" }, { name: "Payments" }],
          labels: ["web"],
          project: { key: "PROJ", name: "Project" },
        },
      },
      { key: "PROJ-13", fields: { summary: "Labels", description: "Plain text body", labels: ["", "mobile", "ios"], project: { key: "PROJ", name: "Project" } } },
      { key: "PROJ-14", fields: { summary: "Project key only", description: null, project: { key: "PROJ" } } },
      { key: "PROJ-15", fields: { summary: "Nothing else" } },
    ],
  });
  settings = { baseUrl: `${jira.origin}/`, email: "qa@example.com", apiToken: "jira-token", defaultProjectKey: "AUTH" };
});

afterEach(async () => {
  await jira.close();
});

const bug: NewBugReport = {
  title: "Checkout fails",
  description: "Paying fails",
  stepsToReproduce: ["Open cart", "Pay"],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  priority: "Medium",
};

test("test connection sends Basic credentials to /myself and answers the display name", async () => {
  await expect(jiraTestConnection(settings)).resolves.toEqual({ displayName: "Quinn Tester" });
  const [request] = jira.requests;
  expect(request).toMatchObject({ method: "GET", path: "/rest/api/3/myself" });
  expect(request.headers.authorization).toBe(`Basic ${btoa("qa@example.com:jira-token")}`);
  expect(request.headers.accept).toBe("application/json");
  expect(request.headers["content-type"]).toBeUndefined();
});

describe("search", () => {
  const FIELDS = "summary,description,status,project,components,labels";
  test.each([
    {
      name: "an issue key looks up that key alone",
      projectKey: undefined,
      query: "  proj-12 ",
      jql: 'key = "PROJ-12"',
      maxResults: "1",
    },
    {
      name: "a keyword searches the default project's stories",
      projectKey: undefined,
      query: "login page",
      jql: 'project = "AUTH" AND issuetype = Story AND text ~ "login page*" ORDER BY updated DESC',
      maxResults: "50",
    },
    {
      name: "the given project wins over the default; no keyword, no text clause",
      projectKey: "SHOP",
      query: "   ",
      jql: 'project = "SHOP" AND issuetype = Story ORDER BY updated DESC',
      maxResults: "50",
    },
    {
      name: "quotes and backslashes stay inside their literals",
      projectKey: 'A" OR project = "B',
      query: 'say "hi" \\ now',
      jql: 'project = "A\\" OR project = \\"B" AND issuetype = Story AND text ~ "say \\"hi\\" \\\\ now*" ORDER BY updated DESC',
      maxResults: "50",
    },
  ])("$name", async ({ projectKey, query, jql, maxResults }) => {
    await jiraSearchWorkItems(settings, projectKey, query);
    const [request] = jira.requests;
    expect(request.path).toBe("/rest/api/3/search/jql");
    expect(request.query).toEqual({ jql, fields: FIELDS, maxResults });
  });

  test("the query parameters go in order with standard encoding", async () => {
    await jiraSearchWorkItems(settings, undefined, "a&b=c");
    const sent = new URLSearchParams();
    sent.set("jql", 'project = "AUTH" AND issuetype = Story AND text ~ "a&b=c*" ORDER BY updated DESC');
    sent.set("fields", FIELDS);
    sent.set("maxResults", "50");
    expect(jira.requests[0].query).toEqual(Object.fromEntries(sent));
  });

  test("issues become work items, the module chosen from components, labels, project name, key, fallback", async () => {
    const items = await jiraSearchWorkItems(settings);
    expect(items).toEqual([
      {
        source: "jira",
        key: "PROJ-12",
        summary: "Pay by card",
        description: "As a shopper I pay by card",
        acceptanceCriteria: "- card accepted",
        status: "In Progress",
        project: "Checkout, Payments",
      },
      { source: "jira", key: "PROJ-13", summary: "Labels", description: "Plain text body", status: "", project: "mobile, ios" },
      { source: "jira", key: "PROJ-14", summary: "Project key only", description: "", status: "", project: "PROJ" },
      { source: "jira", key: "PROJ-15", summary: "Nothing else", description: "", status: "", project: "AUTH" },
    ]);
  });

  test("a key lookup falls back to the key's project", async () => {
    jira.state.issues.splice(0, jira.state.issues.length, { key: "KAN-1", fields: { summary: "s" } });
    const items = await jiraSearchWorkItems(settings, "IGNORED", "kan-1");
    expect(items.map((item) => item.project)).toEqual(["KAN"]);
  });

  test("without a project key nothing is sent", async () => {
    const error = await jiraSearchWorkItems({ ...settings, defaultProjectKey: "" }, "", "login").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(IntegrationApiError);
    expect(error).toMatchObject({ name: "IntegrationApiError", message: "A Jira project key is required to search for stories.", status: 400 });
    expect(jira.requests).toHaveLength(0);
  });
});

describe("create bug", () => {
  test("posts the Bug with an ADF description and answers the browse address", async () => {
    const created = await jiraCreateBugIssue(settings, bug);
    expect(created).toEqual({ id: "AUTH-100", key: "AUTH-100", url: `${jira.origin}/browse/AUTH-100` });
    const [request] = jira.requests;
    expect(request).toMatchObject({ method: "POST", path: "/rest/api/3/issue" });
    expect(request.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(request.body)).toEqual({
      fields: {
        project: { key: "AUTH" },
        issuetype: { name: "Bug" },
        summary: "Checkout fails",
        description: {
          type: "doc",
          version: 1,
          content: [
            {
              type: "paragraph",
              content: [
                {
                  type: "text",
                  text: "Paying fails\n\nSteps to Reproduce:\n1. Open cart\n2. Pay\n\nExpected Result: Order placed\nActual Result: Error 500\nPriority: Medium",
                },
              ],
            },
          ],
        },
      },
    });
  });

  test("a field error in the answer names the field", async () => {
    await expect(jiraCreateBugIssue(settings, { ...bug, title: "" })).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: "Couldn't create Jira issue: summary: Summary is required.",
      status: 400,
    });
  });

  test("without a default project key nothing is sent", async () => {
    await expect(jiraCreateBugIssue({ ...settings, defaultProjectKey: "" }, bug)).rejects.toMatchObject({
      message: "Set a default Jira project key in Settings before filing a bug.",
      status: 400,
    });
    expect(jira.requests).toHaveLength(0);
  });
});

test("attach posts one multipart file with the no-check header", async () => {
  const bytes = new TextEncoder().encode("log line\n").buffer;
  await jiraAttachFile(settings, "PROJ-12", { name: "console.log", mimeType: "text/plain", bytes });
  const [request] = jira.requests;
  expect(request).toMatchObject({ method: "POST", path: "/rest/api/3/issue/PROJ-12/attachments" });
  expect(request.headers["x-atlassian-token"]).toBe("no-check");
  expect(request.headers.accept).toBe("application/json");
  expect(jira.attachments).toEqual([{ key: "PROJ-12", name: "file", fileName: "console.log", contentType: "text/plain", content: "log line\n" }]);
});

test("an issue key is sent as one path segment", async () => {
  const bytes = new ArrayBuffer(0);
  await expect(jiraAttachFile(settings, "../../myself?x=1", { name: "a.txt", mimeType: "text/plain", bytes })).rejects.toThrow(
    IntegrationApiError,
  );
  expect(jira.requests[0].path).toBe("/rest/api/3/issue/..%2F..%2Fmyself%3Fx%3D1/attachments");
});

describe("failures", () => {
  test.each([
    { name: "wrong credentials", reply: undefined, token: "wrong", want: "Invalid Jira credentials.", status: 401 },
    { name: "forbidden", reply: { status: 403, body: "" }, want: "Invalid Jira credentials.", status: 403 },
    {
      name: "error messages then field errors",
      reply: { status: 400, json: { errorMessages: ["Bad JQL.", "Try again."], errors: { project: "Unknown project." } } },
      want: "Couldn't connect to Jira: Bad JQL. Try again. project: Unknown project.",
      status: 400,
    },
    { name: "a JSON body with nothing to show", reply: { status: 404, json: { error: "x" } }, want: "Couldn't connect to Jira (404).", status: 404 },
    { name: "an empty body", reply: { status: 500, body: "" }, want: "Couldn't connect to Jira (500).", status: 500 },
    {
      name: "an HTML page gives its first 300 characters",
      reply: { status: 502, body: `<html>${"x".repeat(2000)}</html>` },
      want: `Couldn't connect to Jira: <html>${"x".repeat(294)}`,
      status: 502,
    },
  ])("$name", async ({ reply, token, want, status }) => {
    if (reply) jira.reply("GET", "/rest/api/3/myself", reply);
    await expect(jiraTestConnection({ ...settings, apiToken: token ?? settings.apiToken })).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: want,
      status,
    });
  });

  test("a 2xx answer that is not JSON rejects with the JSON reader's error", async () => {
    jira.reply("GET", "/rest/api/3/myself", { status: 200, body: "<html>login</html>" });
    const error = await jiraTestConnection(settings).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
  });
});
