import { generateNextTestCaseId, renumberTestCases, type IdMap } from "@/lib/generation/ids";
import type { TestCase } from "@/lib/generation/types";

export function copyTitle(title: string): string {
  return `${title} (Copy)`;
}

// Copies of the given cases, in suite order, each taking the next free id
// after the cases and the copies made before it.
export function duplicateTestCases(testCases: readonly TestCase[], ids: ReadonlySet<string>): TestCase[] {
  const copies: TestCase[] = [];
  for (const testCase of testCases) {
    if (!ids.has(testCase.id)) continue;
    copies.push({
      ...structuredClone(testCase),
      id: generateNextTestCaseId([...testCases, ...copies]),
      title: copyTitle(testCase.title),
    });
  }
  return copies;
}

// Takes the dragged case out and inserts it at the target's former index,
// then numbers every case by its position. Null when nothing moves.
export function moveTestCase(
  testCases: readonly TestCase[],
  draggedIndex: number,
  targetIndex: number,
): { testCases: TestCase[]; idMap: IdMap } | null {
  if (draggedIndex === targetIndex) return null;
  if (draggedIndex < 0 || targetIndex < 0 || draggedIndex >= testCases.length || targetIndex >= testCases.length) return null;
  const list = [...testCases];
  const [dragged] = list.splice(draggedIndex, 1);
  list.splice(targetIndex, 0, dragged);
  return renumberTestCases(list);
}
