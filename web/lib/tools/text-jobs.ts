// The text tools' heavy jobs as plain functions, run in the text worker for
// big inputs and on the page's thread for small ones. Kept apart from the
// module that starts the worker, so the worker's bundle never holds itself.
import { compareJsonTexts, formatJson, type JsonDiffEntry, type JsonOutcome } from "./json-tools";
import { showJwt, type ShowOutcome } from "./jwt";

// Two documents can differ in hundreds of thousands of places: only the
// listed ones cross back, with the count of all.
export type DiffOutcome = { ok: true; entries: JsonDiffEntry[]; count: number } | { ok: false; error: string };

export type TextJob =
  | { kind: "json"; text: string; style: "format" | "minify" }
  | { kind: "jwt"; token: string }
  | { kind: "diff"; before: string; after: string; listed: number };
export type TextJobResult<J extends TextJob> = J extends { kind: "json" } ? JsonOutcome : J extends { kind: "jwt" } ? ShowOutcome : DiffOutcome;
type AnyResult = JsonOutcome | ShowOutcome | DiffOutcome;

export interface TextJobReply {
  id: number;
  result: AnyResult;
}

function diff(before: string, after: string, listed: number): DiffOutcome {
  const outcome = compareJsonTexts(before, after);
  return outcome.ok ? { ok: true, entries: outcome.entries.slice(0, listed), count: outcome.entries.length } : outcome;
}

export function runTextJob<J extends TextJob>(job: J): TextJobResult<J> {
  const result: AnyResult = job.kind === "json" ? formatJson(job.text, job.style) : job.kind === "jwt" ? showJwt(job.token) : diff(job.before, job.after, job.listed);
  return result as TextJobResult<J>;
}
