import { describe, expect, test } from "vitest";
import { duplicateTestCases, moveTestCase } from "./case-edits";
import { makeCases } from "./test-fixtures";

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
