// Loopback fake of the Azure DevOps REST API (version 7.1) for one
// organization and project: the calls the tracker client makes, with the
// personal access token checked on every request.
//
//   const azure = await startFakeAzureDevOps({ workItems: [...] });
//   vendorUrls.azureDevOps = azure.origin; ... azure.requests, azure.created, azure.uploads

import { startScriptedServer } from "./scripted-server.mjs";
import { basic, json } from "./tracker-fake-support.mjs";

export async function startFakeAzureDevOps({
  organization = "acme",
  project = "Shop",
  personalAccessToken = "azure-pat",
  workItems = [],
} = {}) {
  const server = await startScriptedServer();
  const org = `/${encodeURIComponent(organization)}`;
  const proj = `${org}/${encodeURIComponent(project)}`;
  const state = { workItems: [...workItems] };
  const created = [];
  const uploads = [];
  const links = [];
  let next = 500;

  const checked = (handler) => (request) => {
    if (request.headers.authorization !== basic("", personalAccessToken)) {
      return { status: 401, headers: { "content-type": "text/html" }, body: "<html><body>Access denied</body></html>" };
    }
    if (request.query["api-version"] !== "7.1") return json(400, { message: "The api-version query parameter is required." });
    return handler(request);
  };

  const patchBody = (request) => {
    if (request.headers["content-type"] !== "application/json-patch+json") {
      return { error: json(400, { message: "Expected application/json-patch+json." }) };
    }
    return { operations: JSON.parse(request.body || "[]") };
  };

  const routeWorkItem = (id) => {
    server.reply(
      "PATCH",
      `${org}/_apis/wit/workitems/${id}`,
      checked((request) => {
        const { error, operations } = patchBody(request);
        if (error) return error;
        links.push({ id, operations });
        return json(200, { id, rev: 2 });
      }),
    );
  };

  server.reply("GET", `${org}/_apis/projects/${encodeURIComponent(project)}`, checked(() => json(200, { id: "p-1", name: project })));

  server.reply(
    "POST",
    `${proj}/_apis/wit/wiql`,
    checked(() => json(200, { queryType: "flat", workItems: state.workItems.map((item) => ({ id: item.id })) })),
  );

  server.reply(
    "GET",
    `${org}/_apis/wit/workitems`,
    checked((request) => {
      const ids = String(request.query.ids ?? "").split(",").map(Number);
      const value = ids.map((id) => state.workItems.find((item) => item.id === id)).filter(Boolean);
      return json(200, { count: value.length, value });
    }),
  );

  server.reply(
    "PATCH",
    `${proj}/_apis/wit/workitems/$Bug`,
    checked((request) => {
      const { error, operations } = patchBody(request);
      if (error) return error;
      const id = next++;
      created.push({ id, operations });
      routeWorkItem(id);
      return json(200, { id, _links: { html: { href: `${server.origin}${proj}/_workitems/edit/${id}` } } });
    }),
  );

  server.reply(
    "POST",
    `${org}/_apis/wit/attachments`,
    checked((request) => {
      const id = `att-${uploads.length + 1}`;
      uploads.push({ id, fileName: request.query.fileName, contentType: request.headers["content-type"], content: request.body });
      return json(201, { id, url: `${server.origin}${org}/_apis/wit/attachments/${id}?fileName=${encodeURIComponent(request.query.fileName ?? "")}` });
    }),
  );

  for (const item of state.workItems) routeWorkItem(item.id);

  return { ...server, state, created, uploads, links };
}
