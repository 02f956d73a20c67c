import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from "vitest";
import { installFakeBridge } from "@/lib/host/fake-bridge";
import type { AzureSettings } from "@/lib/settings/settings";
import { startFakeAzureDevOps, type FakeAzureDevOps } from "../../../tests/fakes/azure-devops.mjs";
import { azureAttachFile, azureCreateBugWorkItem, azureSearchWorkItems, azureTestConnection } from "./azure-devops";
import type { NewBugReport } from "./types";

let azure: FakeAzureDevOps;
const settings: AzureSettings = { organization: "acme corp", project: "Shop & Co", personalAccessToken: "azure-pat" };
const ORG = "/acme%20corp";
const PROJECT = `${ORG}/Shop%20%26%20Co`;

const story = (id: number, fields: Record<string, unknown>) => ({ id, fields: { "System.TeamProject": "Shop & Co", ...fields } });

beforeAll(() => {
  vi.stubGlobal("window", {});
});
afterAll(() => {
  vi.unstubAllGlobals();
});

beforeEach(async () => {
  azure = await startFakeAzureDevOps({
    organization: settings.organization,
    project: settings.project,
    workItems: [
      story(7, {
        "System.Title": "Pay by card",
        "System.Description": "<div>A &amp; B</div><div>C</div>",
        "System.State": "Active",
        "System.AreaPath": "Shop & Co\\Checkout\\Payments",
        "Microsoft.VSTS.Common.AcceptanceCriteria": "<ul><li>card accepted</li></ul>",
      }),
      story(3, { "System.Title": "Area is the project", "System.State": "New", "System.AreaPath": "Shop & Co", "Microsoft.VSTS.Common.AcceptanceCriteria": "<p> </p>" }),
    ],
  });
  window.__TEVARION_TEST_VENDOR_URLS__ = { azureDevOps: azure.origin };
});

afterEach(async () => {
  await azure.close();
});

const bug: NewBugReport = {
  title: "Checkout <fails>",
  description: "Paying <script>alert(1)</script>",
  stepsToReproduce: ["Open cart", "Pay"],
  expectedResult: "Order placed",
  actualResult: "Error 500",
  priority: "Low",
};

const pat = `Basic ${btoa(":azure-pat")}`;

test("test connection reads the project with the encoded organization and project", async () => {
  await expect(azureTestConnection(settings)).resolves.toEqual({ displayName: "Shop & Co" });
  const [request] = azure.requests;
  expect(request).toMatchObject({ method: "GET", path: `${ORG}/_apis/projects/Shop%20%26%20Co`, query: { "api-version": "7.1" } });
  expect(request.headers).toMatchObject({ authorization: pat, accept: "application/json", "content-type": "application/json" });
});

describe("search", () => {
  test("a WIQL query, then the details of the ids found, in the answer's order", async () => {
    const items = await azureSearchWorkItems(settings);
    const [wiql, details] = azure.requests;
    expect(wiql).toMatchObject({ method: "POST", path: `${PROJECT}/_apis/wit/wiql` });
    expect(JSON.parse(wiql.body)).toEqual({
      query:
        "SELECT [System.Id] FROM WorkItems WHERE [System.TeamProject] = 'Shop & Co' AND [System.WorkItemType] = 'User Story' ORDER BY [System.ChangedDate] DESC",
    });
    expect(details).toMatchObject({ method: "GET", path: `${ORG}/_apis/wit/workitems` });
    expect(details.query).toEqual({
      ids: "7,3",
      fields:
        "System.Title,System.Description,System.State,System.TeamProject,System.AreaPath,Microsoft.VSTS.Common.AcceptanceCriteria",
      "api-version": "7.1",
    });
    expect(items).toEqual([
      {
        source: "azure",
        key: "7",
        summary: "Pay by card",
        description: "A & B\nC",
        acceptanceCriteria: "card accepted",
        status: "Active",
        project: "Checkout / Payments",
      },
      { source: "azure", key: "3", summary: "Area is the project", description: "", status: "New", project: "Shop & Co" },
    ]);
  });

  test("a project name with an apostrophe is doubled inside the WIQL literal", async () => {
    azure.reply("POST", `${ORG}/O'Brien'%20OR%201%3D1/_apis/wit/wiql`, { status: 200, json: { workItems: [] } });
    await expect(azureSearchWorkItems(settings, "O'Brien' OR 1=1")).resolves.toEqual([]);
    expect(JSON.parse(azure.requests[0].body).query).toContain("[System.TeamProject] = 'O''Brien'' OR 1=1' AND");
  });

  test("only the first 50 ids are loaded; none found means no second request", async () => {
    const many = Array.from({ length: 60 }, (_, index) => ({ id: index + 1 }));
    azure.reply("POST", `${PROJECT}/_apis/wit/wiql`, { status: 200, json: { workItems: many } });
    azure.reply("GET", `${ORG}/_apis/wit/workitems`, { status: 200, json: { value: [] } });
    await azureSearchWorkItems(settings);
    expect(azure.requests[1].query.ids.split(",")).toEqual(many.slice(0, 50).map((item) => String(item.id)));

    azure.reset();
    azure.reply("POST", `${PROJECT}/_apis/wit/wiql`, { status: 200, json: { workItems: [] } });
    await expect(azureSearchWorkItems(settings)).resolves.toEqual([]);
    expect(azure.requests).toHaveLength(1);
  });

  test("without a project nothing is sent", async () => {
    await expect(azureSearchWorkItems({ ...settings, project: "" })).rejects.toMatchObject({
      name: "IntegrationApiError",
      message: "An Azure DevOps project is required to search for work items.",
      status: 400,
    });
    expect(azure.requests).toHaveLength(0);
  });
});

describe("create bug", () => {
  test("a JSON patch of title, escaped HTML description and priority", async () => {
    const created = await azureCreateBugWorkItem(settings, bug);
    expect(created).toEqual({ id: "500", key: "500", url: `${azure.origin}${PROJECT}/_workitems/edit/500` });
    const [request] = azure.requests;
    expect(request).toMatchObject({ method: "PATCH", path: `${PROJECT}/_apis/wit/workitems/$Bug`, query: { "api-version": "7.1" } });
    // The patch type replaces the default JSON type instead of joining it.
    expect(request.headers["content-type"]).toBe("application/json-patch+json");
    expect(JSON.parse(request.body)).toEqual([
      { op: "add", path: "/fields/System.Title", value: "Checkout <fails>" },
      {
        op: "add",
        path: "/fields/System.Description",
        value:
          "<p>Paying &lt;script&gt;alert(1)&lt;/script&gt;</p><p><strong>Steps to Reproduce:</strong></p><ol><li>Open cart</li><li>Pay</li></ol>" +
          "<p><strong>Expected Result:</strong> Order placed</p><p><strong>Actual Result:</strong> Error 500</p>",
      },
      { op: "add", path: "/fields/Microsoft.VSTS.Common.Priority", value: 3 },
    ]);
  });

  test("through the host bridge the patch type arrives as the one Content-Type", async () => {
    const fake = installFakeBridge({ native_http_request: () => ({ status: 200, body: JSON.stringify({ id: 1, _links: {} }) }) });
    try {
      await azureCreateBugWorkItem(settings, bug);
    } finally {
      fake.remove();
    }
    expect(fake.calls[0].args).toMatchObject({
      method: "PATCH",
      headers: { authorization: pat, accept: "application/json", "content-type": "application/json-patch+json" },
    });
  });

  test("an unknown priority is sent as 2", async () => {
    await azureCreateBugWorkItem(settings, { ...bug, priority: "Urgent" as NewBugReport["priority"] });
    expect(JSON.parse(azure.requests[0].body)[2]).toEqual({ op: "add", path: "/fields/Microsoft.VSTS.Common.Priority", value: 2 });
  });

  test("without a project nothing is sent", async () => {
    await expect(azureCreateBugWorkItem({ ...settings, project: "" }, bug)).rejects.toMatchObject({
      message: "Set an Azure DevOps project in Settings before filing a bug.",
      status: 400,
    });
    expect(azure.requests).toHaveLength(0);
  });
});

describe("attach", () => {
  const file = { name: "screen shot&1.png", mimeType: "image/png", bytes: new TextEncoder().encode("PNGDATA").buffer };

  test("uploads the bytes, then links the upload to the work item", async () => {
    const { id } = await azureCreateBugWorkItem(settings, bug);
    azure.requests.length = 0;
    await azureAttachFile(settings, id, file);
    const [upload, link] = azure.requests;
    expect(upload).toMatchObject({ method: "POST", path: `${ORG}/_apis/wit/attachments`, query: { fileName: file.name, "api-version": "7.1" } });
    expect(upload.headers).toMatchObject({ authorization: pat, "content-type": "application/octet-stream" });
    expect(upload.headers.accept).not.toBe("application/json");
    expect(upload.body).toBe("PNGDATA");
    expect(link).toMatchObject({ method: "PATCH", path: `${ORG}/_apis/wit/workitems/${id}` });
    expect(link.headers["content-type"]).toBe("application/json-patch+json");
    expect(azure.links).toEqual([
      {
        id: Number(id),
        operations: [
          {
            op: "add",
            path: "/relations/-",
            value: { rel: "AttachedFile", url: `${azure.origin}${ORG}/_apis/wit/attachments/att-1?fileName=screen%20shot%261.png`, attributes: { comment: "Evidence from Tevarion" } },
          },
        ],
      },
    ]);
  });

  test.each([
    { name: "upload refused", route: ["POST", `${ORG}/_apis/wit/attachments`], want: 'Couldn\'t upload "screen shot&1.png" to Azure DevOps: Too large.' },
    { name: "link refused", route: ["PATCH", `${ORG}/_apis/wit/workitems/9`], want: 'Couldn\'t attach "screen shot&1.png" to Azure DevOps bug: Too large.' },
  ])("$name", async ({ route: [method, path], want }) => {
    azure.reply(method, path, { status: 413, json: { message: "Too large." } });
    await expect(azureAttachFile(settings, "9", file)).rejects.toMatchObject({ name: "IntegrationApiError", message: want, status: 413 });
  });
});

test.each([
  { name: "wrong token", token: "wrong", reply: undefined, want: "Invalid Azure DevOps credentials.", status: 401 },
  { name: "a message", reply: { status: 404, json: { message: "TF200016: The project does not exist." } }, want: "Couldn't connect to Azure DevOps: TF200016: The project does not exist.", status: 404 },
  { name: "a message that is not a text", reply: { status: 500, json: { message: { code: 1 } } }, want: "Couldn't connect to Azure DevOps (500).", status: 500 },
])("failure: $name", async ({ token, reply, want, status }) => {
  if (reply) azure.reply("GET", `${ORG}/_apis/projects/Shop%20%26%20Co`, reply);
  await expect(azureTestConnection({ ...settings, personalAccessToken: token ?? settings.personalAccessToken })).rejects.toMatchObject({
    name: "IntegrationApiError",
    message: want,
    status,
  });
});
