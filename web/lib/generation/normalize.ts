import { parseAcceptanceCriteria } from "@/lib/providers/prompts";
import type { TestCase, TraceabilityEntry } from "./types";

// A list mark is a number and its punctuation followed by a blank or the end:
// the digits of "2024-01-01" or "1.5 kg" belong to the step.
const STEP_NUMBERING = /^[ \t]*(?:step[ \t]*)?\d+[ \t]*[.):-](?:[ \t]+|$)/i;

// A step that only names a member of the record is the model echoing the
// schema, not a step.
const MEMBER_NAMES = new Set([
  "id",
  "title",
  "objective",
  "feature",
  "module",
  "requirementreference",
  "category",
  "priority",
  "severity",
  "preconditions",
  "testdata",
  "steps",
  "expectedresults",
  "automationcandidate",
  "notes",
]);

export function normalizeSteps(steps: readonly string[]): string[] {
  return steps
    .map((step) => step.replace(STEP_NUMBERING, "").trim())
    .filter((step) => step !== "" && !MEMBER_NAMES.has(step.toLowerCase().replace(/[^a-z]/g, "")));
}

export function normalizeTestCases<T extends TestCase>(testCases: readonly T[]): T[] {
  return testCases.map((testCase) => ({ ...testCase, steps: normalizeSteps(testCase.steps) }));
}

// Lower case, every run of other characters than letters and digits one blank.
export function foldKey(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, " ")
    .trim();
}

function union(lists: readonly (readonly string[])[]): string[] {
  return [...new Set(lists.flat())];
}

function alignTraceability(entries: readonly TraceabilityEntry[], acceptanceCriteria: string): TraceabilityEntry[] | undefined {
  const items = parseAcceptanceCriteria(acceptanceCriteria);
  if (items.length === 0) return undefined;
  const keyed = entries.map((entry) => ({ key: foldKey(entry.acceptanceCriterion), ids: entry.testCaseIds }));

  const byLabel = items.map((item) => keyed.find((entry) => entry.key === foldKey(item.label)));
  if (byLabel.every((entry) => entry !== undefined)) {
    return items.map((item, index) => ({ acceptanceCriterion: item.label, testCaseIds: [...byLabel[index]!.ids] }));
  }

  const lineCount = items.reduce((total, item) => total + item.lines.length, 0);
  if (lineCount === entries.length) {
    let next = 0;
    return items.map((item) => {
      const slice = keyed.slice(next, next + item.lines.length);
      next += item.lines.length;
      return { acceptanceCriterion: item.label, testCaseIds: union(slice.map((entry) => entry.ids)) };
    });
  }

  const itemKeys = items.map((item) => {
    // A scenario's name is as much its wording as its steps are.
    const keys = new Set(item.lines.map(foldKey));
    const labelKey = foldKey(item.label);
    if (labelKey !== "") keys.add(labelKey);
    keys.delete("");
    return keys;
  });
  // An entry that names an item exactly belongs to that item, not to every
  // item whose wording happens to contain it.
  const claimed = keyed.map((entry) => itemKeys.some((keys) => keys.has(entry.key)));
  return items.map((item, index) => {
    const keys = [...itemKeys[index]!];
    const matching = keyed.filter((entry, entryIndex) =>
      keys.some(
        (key) =>
          key === entry.key || (!claimed[entryIndex] && (containsWords(key, entry.key) || containsWords(entry.key, key))),
      ),
    );
    return { acceptanceCriterion: item.label, testCaseIds: union(matching.map((entry) => entry.ids)) };
  });
}

// Keys are folded to words joined by single blanks, so containment is
// compared on whole words: "valid login" is not inside "invalid login".
function containsWords(text: string, part: string): boolean {
  return part !== "" && ` ${text} `.includes(` ${part} `);
}

// The user's own criteria, not the model's wording, decide the traceability rows.
export function reconcileTraceability<A extends { traceability: TraceabilityEntry[] }>(
  analysis: A,
  input: { acceptanceCriteria?: string },
): A {
  const traceability = alignTraceability(analysis.traceability, input.acceptanceCriteria ?? "");
  return traceability ? { ...analysis, traceability } : analysis;
}
