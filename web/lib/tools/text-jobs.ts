// The text tools' heavy jobs as plain functions, run in the text worker for
// big inputs and on the page's thread for small ones. Kept apart from the
// module that starts the worker, so the worker's bundle never holds itself.
import { formatJson, type JsonOutcome } from "./json-tools";
import { showJwt, type ShowOutcome } from "./jwt";

export type TextJob = { kind: "json"; text: string; style: "format" | "minify" } | { kind: "jwt"; token: string };
export type TextJobResult<J extends TextJob> = J extends { kind: "json" } ? JsonOutcome : ShowOutcome;

export interface TextJobReply {
  id: number;
  result: JsonOutcome | ShowOutcome;
}

export function runTextJob<J extends TextJob>(job: J): TextJobResult<J> {
  return (job.kind === "json" ? formatJson(job.text, job.style) : showJwt(job.token)) as TextJobResult<J>;
}
