// The one error the tracker clients raise, and the one way its texts are built
// from a tracker's answer.

export class IntegrationApiError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = "IntegrationApiError";
    this.status = status;
  }
}

const DETAIL_LIMIT = 300;

export interface TrackerFailureRules {
  // The text for 401 and 403 answers.
  invalidCredentials: string;
  // The text for 404 answers, for the trackers that name what was not found.
  notFound?: string;
  // The parts of a JSON error body worth showing, in order.
  detailParts(body: unknown): string[];
  // Applied to any text taken from an answer before it is shown.
  redact?: (text: string) => string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function detailOf(text: string, rules: TrackerFailureRules): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  let body: unknown;
  try {
    body = JSON.parse(trimmed);
  } catch {
    return trimmed.slice(0, DETAIL_LIMIT);
  }
  return rules.detailParts(body).join(" ");
}

export type EnsureOk = (response: Response, action: string) => Promise<void>;

export function makeEnsureOk(rules: TrackerFailureRules): EnsureOk {
  return async (response, action) => {
    const { status } = response;
    if (status >= 200 && status <= 299) return;
    if (status === 401 || status === 403) throw new IntegrationApiError(rules.invalidCredentials, status);
    if (status === 404 && rules.notFound) throw new IntegrationApiError(rules.notFound, status);
    let text = "";
    try {
      text = await response.text();
    } catch {
      // An unreadable body is reported like an empty one.
    }
    let detail = detailOf(text, rules);
    if (rules.redact) detail = rules.redact(detail);
    throw new IntegrationApiError(detail ? `Couldn't ${action}: ${detail}` : `Couldn't ${action} (${status}).`, status);
  };
}

// Detail readers of the four trackers' error bodies.

export function jiraDetailParts(body: unknown): string[] {
  if (!isRecord(body)) return [];
  const parts: string[] = [];
  if (Array.isArray(body.errorMessages)) {
    for (const message of body.errorMessages) if (typeof message === "string" && message !== "") parts.push(message);
  }
  if (isRecord(body.errors)) {
    for (const [name, value] of Object.entries(body.errors)) parts.push(`${name}: ${typeof value === "string" ? value : JSON.stringify(value)}`);
  }
  return parts;
}

export function githubDetailParts(body: unknown): string[] {
  if (!isRecord(body)) return [];
  const parts: string[] = [];
  if (typeof body.message === "string" && body.message !== "") parts.push(body.message);
  if (Array.isArray(body.errors)) {
    for (const error of body.errors) {
      if (typeof error === "string") {
        parts.push(error);
        continue;
      }
      const entry = isRecord(error) ? error : {};
      if (typeof entry.message === "string" && entry.message !== "") {
        parts.push(entry.message);
        continue;
      }
      const field = typeof entry.field === "string" && entry.field !== "" ? entry.field : "field";
      const code = typeof entry.code === "string" && entry.code !== "" ? entry.code : "invalid";
      parts.push(`${field}: ${code}`);
    }
  }
  return parts;
}

export function messageDetailParts(body: unknown): string[] {
  return isRecord(body) && typeof body.message === "string" && body.message !== "" ? [body.message] : [];
}

// Values of "key" and "token" query parameters in any address inside a text,
// and the given secrets wherever they stand, are replaced before the text is
// shown or logged.
const SECRET_QUERY = /([?&](?:key|token)=)[^&\s#"'<>]*/gi;
export const REDACTED = "[redacted]";

export function redactSecrets(text: string, secrets: readonly string[] = []): string {
  let result = text.replace(SECRET_QUERY, `$1${REDACTED}`);
  const forms = new Set<string>();
  for (const secret of secrets) {
    if (secret === "") continue;
    forms.add(secret);
    forms.add(encodeURIComponent(secret));
  }
  // Longest first, so a secret that contains another is removed whole.
  for (const form of [...forms].sort((a, b) => b.length - a.length)) result = result.split(form).join(REDACTED);
  return result;
}
