import { activityMessages } from "@/lib/activity/messages";
import { plural } from "@/lib/format";
import { generateNextTestCaseId, renumberTestCases, type IdMap } from "@/lib/generation/ids";
import type { TestCase } from "@/lib/generation/types";
import { logActivity } from "@/lib/stores/activity-store";
import { toast } from "@/lib/toast";

// One change of a suite's case list and what the user is told about it. The
// Suites page and the test plan page both edit cases through these, so the
// lists, the activity entries and the toasts read the same on both.
export interface CaseEdit {
  testCases: TestCase[];
  // One entry per case added, updated or deleted.
  activity: string[];
  notice: string;
}

export function copyTitle(title: string): string {
  return `${title} (Copy)`;
}

// The case itself when the list still holds it, else the first case with its
// id (the list was reloaded meanwhile).
function indexOfCase(testCases: readonly TestCase[], testCase: TestCase): number {
  const same = testCases.indexOf(testCase);
  return same !== -1 ? same : testCases.findIndex((candidate) => candidate.id === testCase.id);
}

function insertAfter(testCases: readonly TestCase[], index: number, added: TestCase): TestCase[] {
  return [...testCases.slice(0, index + 1), added, ...testCases.slice(index + 1)];
}

const added = activityMessages.testCaseAdded;
const deleted = activityMessages.testCaseDeleted;

// Appended, or inserted after the case with that id when it is there.
export function addTestCase(testCases: readonly TestCase[], testCase: TestCase, insertAfterId?: string): CaseEdit {
  const index = insertAfterId === undefined ? -1 : testCases.findIndex((candidate) => candidate.id === insertAfterId);
  return {
    testCases: index === -1 ? [...testCases, testCase] : insertAfter(testCases, index, testCase),
    activity: [added(testCase.id)],
    notice: "Test case added.",
  };
}

export type CopyPlacement = "end" | "after-original";

export function duplicateTestCase(testCases: readonly TestCase[], testCase: TestCase, placement: CopyPlacement): CaseEdit {
  const copy: TestCase = { ...structuredClone(testCase), id: generateNextTestCaseId(testCases), title: copyTitle(testCase.title) };
  const index = placement === "after-original" ? indexOfCase(testCases, testCase) : -1;
  return {
    testCases: index === -1 ? [...testCases, copy] : insertAfter(testCases, index, copy),
    activity: [added(copy.id)],
    notice: "Test case duplicated.",
  };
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

export function duplicateSelectedTestCases(testCases: readonly TestCase[], ids: readonly string[]): CaseEdit {
  const copies = duplicateTestCases(testCases, new Set(ids));
  return {
    testCases: [...testCases, ...copies],
    activity: copies.map((copy) => added(copy.id)),
    notice: `Duplicated ${plural(copies.length, "test case")}.`,
  };
}

// Null when the case is no longer in the list.
export function deleteTestCase(testCases: readonly TestCase[], testCase: TestCase): CaseEdit | null {
  const index = indexOfCase(testCases, testCase);
  if (index === -1) return null;
  return {
    testCases: testCases.filter((_, at) => at !== index),
    activity: [deleted(testCase.id)],
    notice: "Test case deleted.",
  };
}

export function deleteSelectedTestCases(testCases: readonly TestCase[], ids: readonly string[]): CaseEdit {
  const gone = new Set(ids);
  return {
    testCases: testCases.filter((testCase) => !gone.has(testCase.id)),
    activity: ids.map(deleted),
    notice: `Deleted ${plural(ids.length, "test case")}.`,
  };
}

// Replaces the edited case where it stands. Null when it is no longer in the list.
export function saveTestCase(testCases: readonly TestCase[], original: TestCase, edited: TestCase): CaseEdit | null {
  const index = indexOfCase(testCases, original);
  if (index === -1) return null;
  return {
    testCases: testCases.map((testCase, at) => (at === index ? edited : testCase)),
    activity: [activityMessages.testCaseUpdated(edited.id)],
    notice: "Test case updated.",
  };
}

// What of an edit the user hears about: everything, only the activity log, or
// nothing (the Suites page's side panel edits quietly).
export type CaseEditReport = "all" | "activity" | "none";

// The edit shows at once; it is told and logged once its write has landed
// (a write that resolves false was refused and is reported by the store).
export function commitCaseEdit(
  edit: CaseEdit | null,
  write: (testCases: TestCase[]) => Promise<boolean> | void,
  report: CaseEditReport = "all",
): boolean {
  if (!edit) return false;
  void Promise.resolve(write(edit.testCases)).then((stored) => {
    if (stored === false) return;
    if (report !== "none") for (const message of edit.activity) logActivity(message);
    if (report === "all") toast.success(edit.notice);
  });
  return true;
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
