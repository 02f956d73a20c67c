import { errorMessage } from "@/lib/error-message";

export type JsonOutcome = { ok: true; output: string } | { ok: false; error: string };

const messageOf = (error: unknown) => errorMessage(error, "Invalid JSON.");

export function formatJson(text: string, style: "format" | "minify"): JsonOutcome {
  try {
    const value: unknown = JSON.parse(text);
    return { ok: true, output: style === "format" ? JSON.stringify(value, null, 2) : JSON.stringify(value) };
  } catch (error) {
    return { ok: false, error: messageOf(error) };
  }
}

export type JsonDiffKind = "added" | "removed" | "changed";

export interface JsonDiffEntry {
  kind: JsonDiffKind;
  path: string;
  before?: unknown;
  after?: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// Own keys only, so "toString" or "constructor" in one document is never
// mistaken for something the other one has.
export function diffJson(before: unknown, after: unknown): JsonDiffEntry[] {
  const entries: JsonDiffEntry[] = [];
  walk(before, after, "", entries);
  return entries;
}

function walk(before: unknown, after: unknown, path: string, out: JsonDiffEntry[]) {
  if (isObject(before) && isObject(after)) {
    const keys = [...Object.keys(before), ...Object.keys(after).filter((key) => !Object.hasOwn(before, key))];
    for (const key of keys) {
      const child = path === "" ? key : `${path}.${key}`;
      const inBefore = Object.hasOwn(before, key);
      const inAfter = Object.hasOwn(after, key);
      if (inBefore && inAfter) walk(before[key], after[key], child, out);
      else if (inBefore) out.push({ kind: "removed", path: child, before: before[key] });
      else out.push({ kind: "added", path: child, after: after[key] });
    }
    return;
  }
  if (Array.isArray(before) && Array.isArray(after)) {
    const length = Math.max(before.length, after.length);
    for (let index = 0; index < length; index++) {
      const child = `${path}[${index}]`;
      if (index >= before.length) out.push({ kind: "added", path: child, after: after[index] });
      else if (index >= after.length) out.push({ kind: "removed", path: child, before: before[index] });
      else walk(before[index], after[index], child, out);
    }
    return;
  }
  if (JSON.stringify(before) !== JSON.stringify(after)) {
    out.push({ kind: "changed", path: path === "" ? "(root)" : path, before, after });
  }
}

export type JsonDiffOutcome = { ok: true; entries: JsonDiffEntry[] } | { ok: false; error: string };

export function compareJsonTexts(beforeText: string, afterText: string): JsonDiffOutcome {
  try {
    return { ok: true, entries: diffJson(JSON.parse(beforeText), JSON.parse(afterText)) };
  } catch (error) {
    const text = errorMessage(error, "");
    return { ok: false, error: text !== "" ? `Invalid JSON: ${text}` : "Invalid JSON." };
  }
}
