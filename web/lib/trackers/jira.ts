// Jira Cloud REST API (version 3) through the host's HTTP bridge.
import { nativeFetch, nativeMultipartUpload } from "@/lib/host/native-http";
import type { JiraSettings } from "@/lib/settings/settings";
import { IntegrationApiError, jiraDetailParts, makeEnsureOk } from "./errors";
import { adfToText, basicAuthorization, isJiraIssueKey, jqlString, plainBugBody, segment, splitStoryText } from "./text";
import type { ConnectionInfo, CreatedIssue, NewBugReport, UploadFile, WorkItem } from "./types";

const ensureOk = makeEnsureOk({ invalidCredentials: "Invalid Jira credentials.", detailParts: jiraDetailParts });

const SEARCH_FIELDS = "summary,description,status,project,components,labels";

function siteOf(settings: JiraSettings): string {
  return settings.baseUrl.replace(/\/$/, "");
}

function headersOf(settings: JiraSettings, withBody = false): Record<string, string> {
  const headers: Record<string, string> = {
    Authorization: basicAuthorization(settings.email, settings.apiToken),
    Accept: "application/json",
  };
  if (withBody) headers["Content-Type"] = "application/json";
  return headers;
}

export async function jiraTestConnection(settings: JiraSettings): Promise<ConnectionInfo> {
  const response = await nativeFetch(`${siteOf(settings)}/rest/api/3/myself`, { method: "GET", headers: headersOf(settings) });
  await ensureOk(response, "connect to Jira");
  const body = (await response.json()) as { displayName?: unknown };
  return { displayName: typeof body.displayName === "string" ? body.displayName : "" };
}

interface JiraIssue {
  key?: string;
  fields?: {
    summary?: string;
    description?: unknown;
    status?: { name?: string } | null;
    project?: { name?: string; key?: string } | null;
    components?: Array<{ name?: string }> | null;
    labels?: string[] | null;
  };
}

function moduleOf(fields: NonNullable<JiraIssue["fields"]>, fallback: string): string {
  const components = (fields.components ?? []).map((component) => component?.name ?? "").filter((name) => name !== "");
  if (components.length > 0) return components.join(", ");
  const labels = (fields.labels ?? []).filter((label) => typeof label === "string" && label !== "");
  if (labels.length > 0) return labels.join(", ");
  return fields.project?.name || fields.project?.key || fallback;
}

export async function jiraSearchWorkItems(settings: JiraSettings, projectKey?: string, query?: string): Promise<WorkItem[]> {
  const text = (query ?? "").trim();
  let jql: string;
  let maxResults: string;
  let action: string;
  let fallback: string;
  if (isJiraIssueKey(text)) {
    jql = `key = ${jqlString(text.toUpperCase())}`;
    maxResults = "1";
    action = "look up Jira issue";
    fallback = text.slice(0, text.indexOf("-")).toUpperCase();
  } else {
    const project = projectKey || settings.defaultProjectKey || "";
    if (project === "") throw new IntegrationApiError("A Jira project key is required to search for stories.", 400);
    const clauses = [`project = ${jqlString(project)}`, "issuetype = Story"];
    if (text !== "") clauses.push(`text ~ ${jqlString(`${text}*`)}`);
    jql = `${clauses.join(" AND ")} ORDER BY updated DESC`;
    maxResults = "50";
    action = "search Jira stories";
    fallback = project;
  }
  const params = new URLSearchParams();
  params.set("jql", jql);
  params.set("fields", SEARCH_FIELDS);
  params.set("maxResults", maxResults);
  const response = await nativeFetch(`${siteOf(settings)}/rest/api/3/search/jql?${params.toString()}`, {
    method: "GET",
    headers: headersOf(settings),
  });
  await ensureOk(response, action);
  const body = (await response.json()) as { issues?: JiraIssue[] };
  return (body.issues ?? []).map((issue) => {
    const fields = issue.fields ?? {};
    return {
      source: "jira",
      key: issue.key ?? "",
      summary: fields.summary ?? "",
      ...splitStoryText(adfToText(fields.description)),
      status: fields.status?.name ?? "",
      project: moduleOf(fields, fallback),
    };
  });
}

export async function jiraCreateBugIssue(settings: JiraSettings, bug: NewBugReport): Promise<CreatedIssue> {
  const projectKey = settings.defaultProjectKey ?? "";
  if (projectKey === "") throw new IntegrationApiError("Set a default Jira project key in Settings before filing a bug.", 400);
  const payload = {
    fields: {
      project: { key: projectKey },
      issuetype: { name: "Bug" },
      summary: bug.title,
      description: {
        type: "doc",
        version: 1,
        content: [{ type: "paragraph", content: [{ type: "text", text: plainBugBody(bug) }] }],
      },
    },
  };
  const response = await nativeFetch(`${siteOf(settings)}/rest/api/3/issue`, {
    method: "POST",
    headers: headersOf(settings, true),
    body: JSON.stringify(payload),
  });
  await ensureOk(response, "create Jira issue");
  const body = (await response.json()) as { key?: string };
  const key = String(body.key ?? "");
  return { id: key, key, url: `${siteOf(settings)}/browse/${segment(key)}` };
}

export async function jiraAttachFile(settings: JiraSettings, issueKey: string, file: UploadFile): Promise<void> {
  const response = await nativeMultipartUpload(
    `${siteOf(settings)}/rest/api/3/issue/${segment(issueKey)}/attachments`,
    { ...headersOf(settings), "X-Atlassian-Token": "no-check" },
    "file",
    file.name,
    file.mimeType,
    file.bytes,
  );
  await ensureOk(response, `attach "${file.name}" to Jira issue`);
}
