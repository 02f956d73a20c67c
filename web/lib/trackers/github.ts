// GitHub REST API through the host's HTTP bridge. GitHub's issues API takes
// no file attachments, so there is no attach operation.
import { nativeFetch } from "@/lib/host/native-http";
import type { GithubSettings } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import { IntegrationApiError, githubDetailParts, makeEnsureOk } from "./errors";
import { githubLabels, markdownBugBody, segment, splitStoryText } from "./text";
import type { ConnectionInfo, CreatedIssue, NewBugReport, WorkItem } from "./types";

const ensureOk = makeEnsureOk({
  invalidCredentials: "Invalid GitHub credentials.",
  notFound: "Repository not found. Check the owner and repo name.",
  detailParts: githubDetailParts,
});

function repoUrl(settings: GithubSettings): string {
  return `${vendorUrl("github")}/repos/${segment(settings.owner)}/${segment(settings.repo)}`;
}

function request(settings: GithubSettings, url: string, method: string, body?: unknown): Promise<Response> {
  return nativeFetch(url, {
    method,
    headers: {
      Authorization: `Bearer ${settings.token}`,
      Accept: "application/vnd.github+json",
      "X-GitHub-Api-Version": "2022-11-28",
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

export async function githubTestConnection(settings: GithubSettings): Promise<ConnectionInfo> {
  const response = await request(settings, repoUrl(settings), "GET");
  await ensureOk(response, "connect to GitHub");
  const body = (await response.json()) as { full_name?: unknown };
  return { displayName: typeof body.full_name === "string" ? body.full_name : "" };
}

interface GithubIssue {
  number?: number;
  title?: string;
  body?: string | null;
  state?: string;
  labels?: Array<string | { name?: string }>;
  pull_request?: unknown;
}

export async function githubSearchWorkItems(settings: GithubSettings): Promise<WorkItem[]> {
  if (!settings.owner || !settings.repo) {
    throw new IntegrationApiError("A GitHub owner and repository are required to search for issues.", 400);
  }
  const response = await request(settings, `${repoUrl(settings)}/issues?state=open&per_page=50`, "GET");
  await ensureOk(response, "search GitHub issues");
  const issues = (await response.json()) as GithubIssue[];
  // The issues list holds pull requests too.
  return issues
    .filter((issue) => !Object.hasOwn(issue, "pull_request"))
    .map((issue) => {
      const labels = (issue.labels ?? [])
        .map((label) => (typeof label === "string" ? label : (label?.name ?? "")))
        .filter((name) => name !== "");
      return {
        source: "github",
        key: `#${issue.number}`,
        summary: issue.title ?? "",
        ...splitStoryText(issue.body ?? ""),
        status: issue.state ?? "",
        project: labels.length > 0 ? labels.join(", ") : `${settings.owner}/${settings.repo}`,
      };
    });
}

export async function githubCreateIssue(settings: GithubSettings, bug: NewBugReport): Promise<CreatedIssue> {
  if (!settings.owner || !settings.repo) {
    throw new IntegrationApiError("A GitHub owner and repository are required to file a bug.", 400);
  }
  const response = await request(settings, `${repoUrl(settings)}/issues`, "POST", {
    title: bug.title,
    body: markdownBugBody(bug),
    labels: githubLabels(bug.priority),
  });
  await ensureOk(response, "create GitHub issue");
  const body = (await response.json()) as { number?: number; html_url?: string };
  return { id: String(body.number ?? ""), key: `#${body.number ?? ""}`, url: body.html_url ?? "" };
}
