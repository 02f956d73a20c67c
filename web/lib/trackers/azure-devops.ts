// Azure DevOps REST API (version 7.1) through the host's HTTP bridge.
import { nativeBinaryUpload, nativeFetch } from "@/lib/host/native-http";
import type { AzureSettings } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import { IntegrationApiError, makeEnsureOk, messageDetailParts } from "./errors";
import { azureAreaLabel, azurePriority, basicAuthorization, htmlBugBody, htmlToText, segment, wiqlString } from "./text";
import type { ConnectionInfo, CreatedIssue, NewBugReport, UploadFile, WorkItem } from "./types";

const ensureOk = makeEnsureOk({ invalidCredentials: "Invalid Azure DevOps credentials.", detailParts: messageDetailParts });

const API_VERSION = "api-version=7.1";
const JSON_PATCH = "application/json-patch+json";
const MAX_WORK_ITEMS = 50;
const DETAIL_FIELDS = [
  "System.Title",
  "System.Description",
  "System.State",
  "System.TeamProject",
  "System.AreaPath",
  "Microsoft.VSTS.Common.AcceptanceCriteria",
].join(",");

function baseOf(settings: AzureSettings): string {
  return `${vendorUrl("azureDevOps")}/${segment(settings.organization)}`;
}

function authorizationOf(settings: AzureSettings): string {
  return basicAuthorization("", settings.personalAccessToken);
}

interface AzureRequest {
  method: string;
  body?: unknown;
  contentType?: string;
}

// Set through a Headers object so a request's own Content-Type replaces the
// default instead of being joined to it.
function request(settings: AzureSettings, url: string, { method, body, contentType }: AzureRequest): Promise<Response> {
  const headers = new Headers({
    Authorization: authorizationOf(settings),
    "Content-Type": "application/json",
    Accept: "application/json",
  });
  if (contentType) headers.set("Content-Type", contentType);
  return nativeFetch(url, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
}

export async function azureTestConnection(settings: AzureSettings): Promise<ConnectionInfo> {
  const response = await request(settings, `${baseOf(settings)}/_apis/projects/${segment(settings.project)}?${API_VERSION}`, {
    method: "GET",
  });
  await ensureOk(response, "connect to Azure DevOps");
  const body = (await response.json()) as { name?: unknown };
  return { displayName: typeof body.name === "string" ? body.name : "" };
}

interface AzureWorkItem {
  id?: number | string;
  fields?: Record<string, string | undefined>;
}

export async function azureSearchWorkItems(settings: AzureSettings, project?: string): Promise<WorkItem[]> {
  const teamProject = project || settings.project || "";
  if (teamProject === "") throw new IntegrationApiError("An Azure DevOps project is required to search for work items.", 400);
  const query =
    `SELECT [System.Id] FROM WorkItems WHERE [System.TeamProject] = ${wiqlString(teamProject)}` +
    " AND [System.WorkItemType] = 'User Story' ORDER BY [System.ChangedDate] DESC";
  const found = await request(settings, `${baseOf(settings)}/${segment(teamProject)}/_apis/wit/wiql?${API_VERSION}`, {
    method: "POST",
    body: { query },
  });
  await ensureOk(found, "search Azure DevOps work items");
  const ids = (((await found.json()) as { workItems?: Array<{ id: number | string }> }).workItems ?? [])
    .slice(0, MAX_WORK_ITEMS)
    .map((item) => encodeURIComponent(String(item.id)));
  if (ids.length === 0) return [];

  const details = await request(
    settings,
    `${baseOf(settings)}/_apis/wit/workitems?ids=${ids.join(",")}&fields=${DETAIL_FIELDS}&${API_VERSION}`,
    { method: "GET" },
  );
  await ensureOk(details, "load Azure DevOps work item details");
  const body = (await details.json()) as { value?: AzureWorkItem[] };
  return (body.value ?? []).map((item) => {
    const fields = item.fields ?? {};
    const acceptanceCriteria = htmlToText(fields["Microsoft.VSTS.Common.AcceptanceCriteria"]);
    return {
      source: "azure",
      key: String(item.id ?? ""),
      summary: fields["System.Title"] ?? "",
      description: htmlToText(fields["System.Description"]),
      ...(acceptanceCriteria !== "" ? { acceptanceCriteria } : {}),
      status: fields["System.State"] ?? "",
      project: azureAreaLabel(fields["System.AreaPath"], fields["System.TeamProject"] ?? ""),
    };
  });
}

export async function azureCreateBugWorkItem(settings: AzureSettings, bug: NewBugReport): Promise<CreatedIssue> {
  if (!settings.project) throw new IntegrationApiError("Set an Azure DevOps project in Settings before filing a bug.", 400);
  const patch = [
    { op: "add", path: "/fields/System.Title", value: bug.title },
    { op: "add", path: "/fields/System.Description", value: htmlBugBody(bug) },
    { op: "add", path: "/fields/Microsoft.VSTS.Common.Priority", value: azurePriority(bug.priority) },
  ];
  const response = await request(
    settings,
    `${baseOf(settings)}/${segment(settings.project)}/_apis/wit/workitems/$Bug?${API_VERSION}`,
    { method: "PATCH", body: patch, contentType: JSON_PATCH },
  );
  await ensureOk(response, "create Azure DevOps bug");
  const body = (await response.json()) as { id?: number | string; _links?: { html?: { href?: string } } };
  const id = String(body.id ?? "");
  return { id, key: id, url: body._links?.html?.href ?? "" };
}

// Uploads the bytes, then links the upload to the work item. A failed link
// leaves the upload unlinked on the tracker's side.
export async function azureAttachFile(settings: AzureSettings, workItemId: string, file: UploadFile): Promise<void> {
  const uploaded = await nativeBinaryUpload(
    `${baseOf(settings)}/_apis/wit/attachments?fileName=${encodeURIComponent(file.name)}&${API_VERSION}`,
    "POST",
    { Authorization: authorizationOf(settings) },
    file.bytes,
    "application/octet-stream",
  );
  await ensureOk(uploaded, `upload "${file.name}" to Azure DevOps`);
  const { url } = (await uploaded.json()) as { url?: string };
  const patch = [
    { op: "add", path: "/relations/-", value: { rel: "AttachedFile", url, attributes: { comment: "Evidence from Tevarion" } } },
  ];
  const linked = await request(settings, `${baseOf(settings)}/_apis/wit/workitems/${segment(workItemId)}?${API_VERSION}`, {
    method: "PATCH",
    body: patch,
    contentType: JSON_PATCH,
  });
  await ensureOk(linked, `attach "${file.name}" to Azure DevOps bug`);
}
