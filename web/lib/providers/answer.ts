import type { z } from "zod";
import { abortError, raceAbort } from "@/lib/host/abort";

const MAX_LISTED_ISSUES = 5;

function formatPath(path: readonly PropertyKey[]): string {
  let out = "";
  for (const key of path) {
    if (typeof key === "number") out += `[${key}]`;
    else out += out === "" ? String(key) : `.${String(key)}`;
  }
  return out || "(answer)";
}

// One line per failing path, so a person can see what the model got wrong.
export function describeSchemaError(error: z.ZodError): string {
  const issues = error.issues.slice(0, MAX_LISTED_ISSUES).map((issue) => `${formatPath(issue.path)}: ${issue.message}`);
  const more = error.issues.length - MAX_LISTED_ISSUES;
  if (more > 0) issues.push(`and ${more} more`);
  return issues.join("; ");
}

export function validateAnswer<T>(value: unknown, schema: z.ZodType<T>): T {
  const parsed = schema.safeParse(value);
  if (!parsed.success) {
    throw new Error(`The model's answer does not match the expected format: ${describeSchemaError(parsed.error)}`);
  }
  return parsed.data;
}

export interface AnswerText {
  text: string;
  // The provider stopped because the answer reached its length limit.
  truncated: boolean;
}

export function parseAnswer<T>(answer: AnswerText, schema: z.ZodType<T>): T {
  let value: unknown;
  try {
    value = JSON.parse(answer.text);
  } catch (error) {
    if (answer.truncated) {
      throw new Error("The model's answer was cut off at its length limit, so it is not complete JSON.");
    }
    throw new Error(`The model's answer is not valid JSON: ${(error as Error).message}`);
  }
  return validateAnswer(value, schema);
}

// Ends at once when the signal fires, and turns whatever a transport throws
// after a cancel into the one abort error callers look for.
export function cancellable<T>(work: () => Promise<T>, signal?: AbortSignal): Promise<T> {
  if (signal?.aborted) return Promise.reject(abortError(signal));
  const running = work().catch((error: unknown) => {
    if (signal?.aborted) throw abortError(signal);
    throw error;
  });
  return raceAbort(running, signal);
}
