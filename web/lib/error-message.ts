// The text to show for whatever was thrown: an Error's message or a thrown
// text as it is. A value with no text of its own (or a blank one) gives the
// fallback, which is the value written out unless the caller names one.
export function errorMessage(error: unknown, fallback?: string): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  if (text.trim() !== "") return text;
  return fallback ?? (error instanceof Error || typeof error === "string" ? "" : String(error));
}
