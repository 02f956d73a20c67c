// The text to show for whatever was thrown: an Error's message or a thrown
// text as it is. A value with no text of its own (or a blank one) gives the
// fallback, which is the value written out unless the caller names one.
export function errorMessage(error: unknown, fallback?: string): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  if (text.trim() !== "") return text;
  return fallback ?? (error instanceof Error || typeof error === "string" ? "" : String(error));
}

// Whatever was thrown, as an Error: an Error as it is, anything else (a host's
// failure text above all) as the message of a new one.
export function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

// The first thing a schema found wrong, with where it is ("testCases.3.steps:
// Invalid input: expected array, received string").
export function schemaIssueText(error: { issues: ReadonlyArray<{ path: ReadonlyArray<PropertyKey>; message: string }> }): string {
  const [issue] = error.issues;
  if (!issue) return "Invalid input";
  const where = issue.path.length > 0 ? `${issue.path.map(String).join(".")}: ` : "";
  return where + issue.message;
}
