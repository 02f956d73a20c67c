// Loopback fake of a Jira Cloud site (REST API version 3): the calls the
// tracker client makes, with Basic credentials checked on every request.
//
//   const jira = await startFakeJira({ issues: [...] });
//   settings.baseUrl = jira.origin; ... jira.requests, jira.created, jira.attachments

import { startScriptedServer } from "./scripted-server.mjs";
import { basic, json, parseMultipart } from "./tracker-fake-support.mjs";

export async function startFakeJira({
  email = "qa@example.com",
  apiToken = "jira-token",
  displayName = "Quinn Tester",
  issues = [],
} = {}) {
  const server = await startScriptedServer();
  const created = [];
  const attachments = [];
  const state = { issues: [...issues] };
  let next = 100;

  const authorized = (handler) => (request) => {
    if (request.headers.authorization !== basic(email, apiToken)) {
      return json(401, { errorMessages: ["You are not authenticated."], errors: {} });
    }
    return handler(request);
  };

  const routeAttachments = (key) => {
    server.reply(
      "POST",
      `/rest/api/3/issue/${encodeURIComponent(key)}/attachments`,
      authorized((request) => {
        if (request.headers["x-atlassian-token"] !== "no-check") return json(403, { message: "XSRF check failed" });
        const [part] = parseMultipart(request);
        attachments.push({ key, ...part });
        return json(200, [{ id: String(attachments.length), filename: part?.fileName }]);
      }),
    );
  };

  server.reply("GET", "/rest/api/3/myself", authorized(() => json(200, { displayName, emailAddress: email })));

  server.reply(
    "GET",
    "/rest/api/3/search/jql",
    authorized((request) => {
      const max = Number(request.query.maxResults ?? 50);
      const byKey = /^key = "(.+)"$/.exec(request.query.jql ?? "");
      const found = byKey ? state.issues.filter((issue) => issue.key === byKey[1]) : state.issues;
      return json(200, { issues: found.slice(0, max), isLast: true });
    }),
  );

  server.reply(
    "POST",
    "/rest/api/3/issue",
    authorized((request) => {
      const fields = JSON.parse(request.body || "{}").fields ?? {};
      if (!fields.summary) return json(400, { errorMessages: [], errors: { summary: "Summary is required." } });
      const key = `${fields.project?.key ?? "PROJ"}-${next++}`;
      created.push({ key, fields });
      routeAttachments(key);
      return json(201, { id: String(next), key, self: `${server.origin}/rest/api/3/issue/${next}` });
    }),
  );

  for (const issue of state.issues) routeAttachments(issue.key);

  return { ...server, state, created, attachments };
}
