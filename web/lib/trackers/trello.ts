// Trello REST API (version 1) through the host's HTTP bridge. The key and
// token travel in the query, so every text that leaves this module (failures
// of the host call included) has them removed first.
import { errorMessage } from "@/lib/error-message";
import { nativeFetch, nativeMultipartUpload } from "@/lib/host/native-http";
import type { TrelloSettings } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import { IntegrationApiError, makeEnsureOk, messageDetailParts, redactSecrets } from "./errors";
import { plainBugBody, segment, splitStoryText } from "./text";
import type { ConnectionInfo, CreatedIssue, NewBugReport, UploadFile, WorkItem } from "./types";

function secretsOf(settings: TrelloSettings): string[] {
  return [settings.apiKey, settings.token];
}

function ensureOkFor(settings: TrelloSettings) {
  return makeEnsureOk({
    invalidCredentials: "Invalid Trello credentials.",
    notFound: "Board not found. Check the board ID.",
    detailParts: messageDetailParts,
    redact: (text) => redactSecrets(text, secretsOf(settings)),
  });
}

// The path with the authentication query joined to it.
function authUrl(settings: TrelloSettings, path: string): string {
  const auth = `key=${encodeURIComponent(settings.apiKey)}&token=${encodeURIComponent(settings.token)}`;
  return `${vendorUrl("trello")}/1${path}${path.includes("?") ? "&" : "?"}${auth}`;
}

// A rejected host call names the address it could not reach; it is passed on
// with the key and token taken out of its text.
async function guarded(settings: TrelloSettings, call: () => Promise<Response>): Promise<Response> {
  try {
    return await call();
  } catch (reason) {
    const message = errorMessage(reason);
    const redacted = redactSecrets(message, secretsOf(settings));
    if (redacted === message) throw reason;
    const error = new Error(redacted);
    if (reason instanceof Error) error.name = reason.name;
    throw error;
  }
}

function get(settings: TrelloSettings, url: string): Promise<Response> {
  return guarded(settings, () => nativeFetch(url, { method: "GET" }));
}

function boardPath(settings: TrelloSettings): string {
  return `/boards/${segment(settings.boardId)}`;
}

export async function trelloTestConnection(settings: TrelloSettings): Promise<ConnectionInfo> {
  const response = await get(settings, `${authUrl(settings, boardPath(settings))}&fields=name`);
  await ensureOkFor(settings)(response, "connect to Trello");
  const body = (await response.json()) as { name?: unknown };
  return { displayName: typeof body.name === "string" ? body.name : "" };
}

interface TrelloCard {
  name?: string;
  desc?: string | null;
  idShort?: number;
  closed?: boolean;
  labels?: Array<{ name?: string }>;
}

export async function trelloSearchWorkItems(settings: TrelloSettings): Promise<WorkItem[]> {
  if (!settings.boardId) throw new IntegrationApiError("A Trello board ID is required to search for cards.", 400);
  const ensureOk = ensureOkFor(settings);
  const [cards, board] = await Promise.all([
    get(settings, `${authUrl(settings, `${boardPath(settings)}/cards`)}&fields=name,desc,idShort,closed,labels&filter=open&limit=50`),
    get(settings, `${authUrl(settings, boardPath(settings))}&fields=name`),
  ]);
  await ensureOk(cards, "search Trello cards");
  await ensureOk(board, "load Trello board");
  const list = (await cards.json()) as TrelloCard[];
  const { name: boardName } = (await board.json()) as { name?: string };
  return list.map((card) => {
    const labels = (card.labels ?? []).map((label) => label?.name ?? "").filter((name) => name !== "");
    return {
      source: "trello",
      key: `#${card.idShort ?? ""}`,
      summary: card.name ?? "",
      ...splitStoryText(card.desc ?? ""),
      status: card.closed === true ? "Archived" : "Open",
      project: labels.length > 0 ? labels.join(", ") : (boardName ?? ""),
    };
  });
}

export async function trelloCreateBugCard(settings: TrelloSettings, bug: NewBugReport): Promise<CreatedIssue> {
  if (!settings.boardId) throw new IntegrationApiError("A Trello board ID is required to file a bug.", 400);
  const ensureOk = ensureOkFor(settings);
  const lists = await get(settings, `${authUrl(settings, `${boardPath(settings)}/lists`)}&fields=name&filter=open`);
  await ensureOk(lists, "load Trello lists");
  const [first] = (await lists.json()) as Array<{ id?: string }>;
  if (!first?.id) throw new IntegrationApiError("This Trello board has no open lists to file a bug into.", 400);
  const response = await guarded(settings, () =>
    nativeFetch(`${authUrl(settings, "/cards")}&idList=${encodeURIComponent(first.id as string)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: bug.title, desc: plainBugBody(bug) }),
    }),
  );
  await ensureOk(response, "create Trello card");
  const card = (await response.json()) as { id?: string; idShort?: number; shortUrl?: string };
  return { id: card.id ?? "", key: `#${card.idShort ?? ""}`, url: card.shortUrl ?? "" };
}

export async function trelloAttachFile(settings: TrelloSettings, cardId: string, file: UploadFile): Promise<void> {
  const response = await guarded(settings, () =>
    nativeMultipartUpload(authUrl(settings, `/cards/${segment(cardId)}/attachments`), {}, "file", file.name, file.mimeType, file.bytes),
  );
  await ensureOkFor(settings)(response, `attach "${file.name}" to Trello card`);
}
