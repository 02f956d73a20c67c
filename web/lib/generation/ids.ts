import type { TestCase, TraceabilityEntry } from "./types";

const TC_ID = /^TC-(\d+)$/i;
const MIN_WIDTH = 3;

interface IdScan {
  highest: number;
  width: number;
}

// Ids of any other shape than "TC-" and digits are ignored.
function scanIds(testCases: readonly Pick<TestCase, "id">[]): IdScan {
  let highest = 0;
  let width = MIN_WIDTH;
  for (const { id } of testCases) {
    const digits = TC_ID.exec(id.trim())?.[1];
    if (digits === undefined) continue;
    highest = Math.max(highest, Number(digits));
    width = Math.max(width, digits.length);
  }
  return { highest, width };
}

const formatId = (value: number, width: number) => `TC-${String(value).padStart(width, "0")}`;

export function generateNextTestCaseId(testCases: readonly Pick<TestCase, "id">[]): string {
  const { highest, width } = scanIds(testCases);
  return formatId(highest + 1, width);
}

export function isTestCaseIdTaken(
  id: string,
  testCases: readonly Pick<TestCase, "id">[],
  editingId?: string,
): boolean {
  const wanted = id.trim().toLowerCase();
  return testCases.some((testCase) => testCase.id !== editingId && testCase.id.toLowerCase() === wanted);
}

export type IdMap = Map<string, string>;

export function renumberTestCases<T extends TestCase>(testCases: readonly T[]): { testCases: T[]; idMap: IdMap } {
  const { width } = scanIds(testCases);
  const idMap: IdMap = new Map();
  const renumbered = testCases.map((testCase, index) => {
    const id = formatId(index + 1, width);
    idMap.set(testCase.id, id);
    return { ...testCase, id };
  });
  return { testCases: renumbered, idMap };
}

export function rewriteTraceability(traceability: readonly TraceabilityEntry[], idMap: IdMap): TraceabilityEntry[] {
  return traceability.map((entry) => ({
    ...entry,
    testCaseIds: entry.testCaseIds.map((id) => idMap.get(id) ?? id),
  }));
}

export function renumberTestCasesAndTraceability<T extends TestCase>(
  testCases: readonly T[],
  traceability: readonly TraceabilityEntry[],
): { testCases: T[]; traceability: TraceabilityEntry[]; idMap: IdMap } {
  const { testCases: renumbered, idMap } = renumberTestCases(testCases);
  return { testCases: renumbered, traceability: rewriteTraceability(traceability, idMap), idMap };
}

// Ids are the keys of run results, so a blank id or two cases sharing one
// (compared as the id check compares them) cannot be kept.
export function hasUnusableIds(testCases: readonly Pick<TestCase, "id">[]): boolean {
  const seen = new Set<string>();
  for (const { id } of testCases) {
    const key = id.trim().toLowerCase();
    if (key === "" || seen.has(key)) return true;
    seen.add(key);
  }
  return false;
}

// New cases of a follow-up answer continue after the highest "TC-" number
// already in use (ids read as they stand, untrimmed), always three digits wide.
export function numberAfter<T extends TestCase>(
  existing: readonly Pick<TestCase, "id">[],
  answer: { testCases: readonly T[]; traceability: readonly TraceabilityEntry[] },
): { testCases: T[]; traceability: TraceabilityEntry[] } {
  let highest = 0;
  for (const { id } of existing) {
    const digits = TC_ID.exec(id)?.[1];
    if (digits !== undefined) highest = Math.max(highest, Number(digits));
  }
  const idMap: IdMap = new Map();
  const testCases = answer.testCases.map((testCase, index) => {
    const id = formatId(highest + 1 + index, MIN_WIDTH);
    idMap.set(testCase.id, id);
    return { ...testCase, id };
  });
  return { testCases, traceability: rewriteTraceability(answer.traceability, idMap) };
}
