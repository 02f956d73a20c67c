import { beforeEach, describe, expect, test, vi } from "vitest";
import type { TestCase } from "@/lib/generation/types";
import {
  addTestCase,
  commitCaseEdit,
  deleteSelectedTestCases,
  deleteTestCase,
  duplicateSelectedTestCases,
  duplicateTestCase,
  duplicateTestCases,
  moveTestCase,
  saveTestCase,
  type CaseEdit,
  type CaseEditReport,
} from "./case-edits";
import { makeCase, makeCases } from "./test-fixtures";

const logActivity = vi.hoisted(() => vi.fn());
const toast = vi.hoisted(() => ({ success: vi.fn() }));
vi.mock("@/lib/stores/activity-store", () => ({ logActivity }));
vi.mock("@/lib/toast", () => ({ toast }));

beforeEach(() => {
  logActivity.mockClear();
  toast.success.mockClear();
});

const summary = (edit: CaseEdit | null) => edit && { cases: edit.testCases.map((testCase) => `${testCase.id} ${testCase.title}`), activity: edit.activity, notice: edit.notice };

describe("case edits", () => {
  const cases = makeCases(3);
  const fresh = makeCase("TC-009", { title: "New" });
  // A copy of the list as it comes back from storage: equal cases, other objects.
  const reloaded = structuredClone(cases);

  test.each<{ what: string; edit: () => CaseEdit | null; cases: string[] | null; activity?: string[]; notice?: string }>([
    {
      what: "adding appends",
      edit: () => addTestCase(cases, fresh),
      cases: ["TC-001 Case TC-001", "TC-002 Case TC-002", "TC-003 Case TC-003", "TC-009 New"],
      activity: ["Added Test Case TC-009"],
      notice: "Test case added.",
    },
    {
      what: "adding below a case inserts after it",
      edit: () => addTestCase(cases, fresh, "TC-001"),
      cases: ["TC-001 Case TC-001", "TC-009 New", "TC-002 Case TC-002", "TC-003 Case TC-003"],
      activity: ["Added Test Case TC-009"],
      notice: "Test case added.",
    },
    {
      what: "adding below a case that is gone appends",
      edit: () => addTestCase(cases, fresh, "TC-404"),
      cases: ["TC-001 Case TC-001", "TC-002 Case TC-002", "TC-003 Case TC-003", "TC-009 New"],
      activity: ["Added Test Case TC-009"],
      notice: "Test case added.",
    },
    {
      what: "a copy at the end takes the next free id",
      edit: () => duplicateTestCase(cases, cases[0], "end"),
      cases: ["TC-001 Case TC-001", "TC-002 Case TC-002", "TC-003 Case TC-003", "TC-004 Case TC-001 (Copy)"],
      activity: ["Added Test Case TC-004"],
      notice: "Test case duplicated.",
    },
    {
      what: "a copy after its original",
      edit: () => duplicateTestCase(cases, cases[0], "after-original"),
      cases: ["TC-001 Case TC-001", "TC-004 Case TC-001 (Copy)", "TC-002 Case TC-002", "TC-003 Case TC-003"],
      activity: ["Added Test Case TC-004"],
      notice: "Test case duplicated.",
    },
    {
      what: "copies of the selection, in suite order",
      edit: () => duplicateSelectedTestCases(cases, ["TC-003", "TC-001"]),
      cases: ["TC-001 Case TC-001", "TC-002 Case TC-002", "TC-003 Case TC-003", "TC-004 Case TC-001 (Copy)", "TC-005 Case TC-003 (Copy)"],
      activity: ["Added Test Case TC-004", "Added Test Case TC-005"],
      notice: "Duplicated 2 test cases.",
    },
    {
      what: "deleting one",
      edit: () => deleteTestCase(cases, cases[1]),
      cases: ["TC-001 Case TC-001", "TC-003 Case TC-003"],
      activity: ["Deleted Test Case TC-002"],
      notice: "Test case deleted.",
    },
    {
      what: "deleting one from a reloaded list finds it by id",
      edit: () => deleteTestCase(reloaded, cases[1]),
      cases: ["TC-001 Case TC-001", "TC-003 Case TC-003"],
      activity: ["Deleted Test Case TC-002"],
      notice: "Test case deleted.",
    },
    { what: "deleting one that is gone changes nothing", edit: () => deleteTestCase(cases, fresh), cases: null },
    {
      what: "deleting the selection",
      edit: () => deleteSelectedTestCases(cases, ["TC-001"]),
      cases: ["TC-002 Case TC-002", "TC-003 Case TC-003"],
      activity: ["Deleted Test Case TC-001"],
      notice: "Deleted 1 test case.",
    },
    {
      what: "saving replaces the case where it stands, under its new id",
      edit: () => saveTestCase(cases, cases[1], { ...cases[1], id: "TC-020", title: "Edited" }),
      cases: ["TC-001 Case TC-001", "TC-020 Edited", "TC-003 Case TC-003"],
      activity: ["Updated Test Case TC-020"],
      notice: "Test case updated.",
    },
    { what: "saving a case that is gone changes nothing", edit: () => saveTestCase(cases, fresh, { ...fresh, title: "x" }), cases: null },
  ])("$what", ({ edit, cases: expected, activity, notice }) => {
    expect(summary(edit())).toEqual(expected && { cases: expected, activity, notice });
  });

  test("only one of two cases that share an id is saved or deleted", () => {
    const twins: TestCase[] = [makeCase("TC-001", { title: "First" }), makeCase("TC-001", { title: "Second" })];
    expect(summary(saveTestCase(twins, twins[1], { ...twins[1], title: "Edited" }))?.cases).toEqual(["TC-001 First", "TC-001 Edited"]);
    expect(summary(deleteTestCase(twins, twins[1]))?.cases).toEqual(["TC-001 First"]);
  });

  test.each<{ report: CaseEditReport; logged: string[]; toasted: string[] }>([
    { report: "all", logged: ["Added Test Case TC-004", "Added Test Case TC-005"], toasted: ["Duplicated 2 test cases."] },
    { report: "activity", logged: ["Added Test Case TC-004", "Added Test Case TC-005"], toasted: [] },
    { report: "none", logged: [], toasted: [] },
  ])("committing with report $report writes the list and, once it landed, tells what it should", async ({ report, logged, toasted }) => {
    let land!: (stored: boolean) => void;
    const write = vi.fn(() => new Promise<boolean>((resolve) => (land = resolve)));
    const edit = duplicateSelectedTestCases(cases, ["TC-001", "TC-002"]);
    expect(commitCaseEdit(edit, write, report)).toBe(true);
    expect(write).toHaveBeenCalledExactlyOnceWith(edit.testCases);
    await Promise.resolve();
    expect([logActivity.mock.calls, toast.success.mock.calls]).toEqual([[], []]);
    land(true);
    await vi.waitFor(() => expect(logActivity.mock.calls).toEqual(logged.map((message) => [message])));
    expect(toast.success.mock.calls).toEqual(toasted.map((message) => [message]));
  });

  test("a refused write is neither told nor logged", async () => {
    const write = vi.fn(() => Promise.resolve(false));
    expect(commitCaseEdit(duplicateSelectedTestCases(cases, ["TC-001"]), write)).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([logActivity.mock.calls, toast.success.mock.calls]).toEqual([[], []]);
  });

  test("committing no edit writes and tells nothing", () => {
    const write = vi.fn();
    expect(commitCaseEdit(null, write)).toBe(false);
    expect(write).not.toHaveBeenCalled();
    expect(logActivity).not.toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalled();
  });
});

test("duplicating TC-002, TC-005 and TC-007 of ten appends TC-011 to TC-013 in suite order", () => {
  const cases = makeCases(10);
  const copies = duplicateTestCases(cases, new Set(["TC-007", "TC-002", "TC-005"]));
  expect(copies.map((copy) => [copy.id, copy.title])).toEqual([
    ["TC-011", "Case TC-002 (Copy)"],
    ["TC-012", "Case TC-005 (Copy)"],
    ["TC-013", "Case TC-007 (Copy)"],
  ]);
  // Copies are independent of their originals.
  copies[0].steps.push("changed");
  expect(cases[1].steps).toEqual(["Open", "Pay"]);
});

describe("moveTestCase", () => {
  test.each([
    { description: "down: TC-001 onto TC-003 lands after it", from: 0, to: 2, order: ["TC-002", "TC-003", "TC-001", "TC-004", "TC-005"] },
    { description: "up: TC-005 onto TC-002 lands before it", from: 4, to: 1, order: ["TC-001", "TC-005", "TC-002", "TC-003", "TC-004"] },
  ])("$description and every case is renumbered by position", ({ from, to, order }) => {
    const cases = makeCases(5);
    const moved = moveTestCase(cases, from, to)!;
    expect(moved.testCases.map((testCase) => testCase.title)).toEqual(order.map((id) => `Case ${id}`));
    expect(moved.testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002", "TC-003", "TC-004", "TC-005"]);
    expect(Object.fromEntries(moved.idMap)).toEqual(Object.fromEntries(order.map((old, index) => [old, `TC-00${index + 1}`])));
  });

  test("four-digit ids stay four digits wide", () => {
    const moved = moveTestCase(makeCases(3, 4), 2, 0)!;
    expect(moved.testCases.map((testCase) => testCase.id)).toEqual(["TC-0001", "TC-0002", "TC-0003"]);
    expect(moved.idMap.get("TC-0003")).toBe("TC-0001");
  });

  test.each([
    { description: "onto itself", from: 2, to: 2 },
    { description: "outside the list", from: 1, to: 7 },
  ])("a drop $description changes nothing", ({ from, to }) => {
    expect(moveTestCase(makeCases(3), from, to)).toBeNull();
  });
});
