// Loopback fake of the GitHub REST API for one repository: the calls the
// tracker client makes, with the bearer token checked on every request.
//
//   const github = await startFakeGithub({ issues: [...] });
//   vendorUrls.github = github.origin; ... github.requests, github.created

import { startScriptedServer } from "./scripted-server.mjs";
import { json } from "./tracker-fake-support.mjs";

export async function startFakeGithub({ owner = "acme", repo = "shop", token = "gh-token", issues = [] } = {}) {
  const server = await startScriptedServer();
  const base = `/repos/${encodeURIComponent(owner)}/${encodeURIComponent(repo)}`;
  const state = { issues: [...issues] };
  const created = [];
  let next = 40;

  const authorized = (handler) => (request) => {
    if (request.headers.authorization !== `Bearer ${token}`) return json(401, { message: "Bad credentials", status: "401" });
    return handler(request);
  };

  server.reply("GET", base, authorized(() => json(200, { full_name: `${owner}/${repo}`, private: false })));

  server.reply(
    "GET",
    `${base}/issues`,
    authorized((request) => {
      const perPage = Number(request.query.per_page ?? 30);
      const open = state.issues.filter((issue) => (issue.state ?? "open") === request.query.state);
      return json(200, open.slice(0, perPage));
    }),
  );

  server.reply(
    "POST",
    `${base}/issues`,
    authorized((request) => {
      const body = JSON.parse(request.body || "{}");
      if (!body.title) {
        return json(422, { message: "Validation Failed", errors: [{ resource: "Issue", field: "title", code: "missing_field" }] });
      }
      const number = next++;
      created.push({ number, ...body });
      return json(201, { number, title: body.title, state: "open", html_url: `${server.origin}/${owner}/${repo}/issues/${number}` });
    }),
  );

  return { ...server, state, created };
}
