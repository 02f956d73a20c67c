import { describe, expect, test } from "vitest";
import { fakeAnalysis } from "../../../tests/fakes/model-chat.mjs";
import {
  generateNextTestCaseId,
  hasUnusableIds,
  isTestCaseIdTaken,
  numberAfter,
  renumberTestCases,
  renumberTestCasesAndTraceability,
} from "./ids";
import type { TestCase } from "./types";

const cases = (...ids: string[]): TestCase[] => {
  const made = fakeAnalysis({ categories: ["Functional"], casesPerCategory: ids.length }).testCases as TestCase[];
  return made.map((testCase, index) => ({ ...testCase, id: ids[index] }));
};

describe("generateNextTestCaseId", () => {
  test.each([
    ["an empty list", [], "TC-001"],
    ["the width of the longest id", ["TC-0042"], "TC-0043"],
    ["the highest number, at least three digits", ["TC-9", "TC-12"], "TC-013"],
    ["ids of other shapes are ignored", ["TC-001", "Login-1"], "TC-002"],
    ["any case and surrounding blanks", [" tc-007 "], "TC-008"],
    ["digits only after the dash", ["TC-5a", "TC-", "TC-3"], "TC-004"],
    ["past 999", ["TC-999"], "TC-1000"],
  ])("%s", (_label, ids, expected) => {
    expect(generateNextTestCaseId(cases(...ids))).toBe(expected);
  });
});

describe("isTestCaseIdTaken", () => {
  const list = cases("TC-001", "TC-002");
  test.each([
    ["another case holds it, typed with blanks and in lower case", " tc-002 ", undefined, true],
    ["the only holder is the case being edited", " tc-002 ", "TC-002", false],
    ["no case holds it", "TC-003", undefined, false],
    ["the edited case is matched by its exact id", "tc-002", "tc-002", true],
  ])("%s", (_label, id, editing, expected) => {
    expect(isTestCaseIdTaken(id, list, editing)).toBe(expected);
  });
});

describe("renumbering", () => {
  test("numbers in list order at the width of the old ids and maps old to new", () => {
    const { testCases, idMap } = renumberTestCases(cases("TC-0010", "X", "TC-0002"));
    expect(testCases.map((testCase) => testCase.id)).toEqual(["TC-0001", "TC-0002", "TC-0003"]);
    expect([...idMap]).toEqual([
      ["TC-0010", "TC-0001"],
      ["X", "TC-0002"],
      ["TC-0002", "TC-0003"],
    ]);
  });

  test("a shared old id maps to the later case; unknown traceability ids stay", () => {
    const result = renumberTestCasesAndTraceability(cases("A", "A", "B"), [
      { acceptanceCriterion: "c", testCaseIds: ["A", "B", "Z"] },
    ]);
    expect(result.traceability[0].testCaseIds).toEqual(["TC-002", "TC-003", "Z"]);
  });

  test.each([
    ["distinct ids", ["TC-001", "TC-002"], false],
    ["an empty id", ["TC-001", "  "], true],
    ["ids equal but for case and blanks", ["TC-001", " tc-001"], true],
  ])("unusable ids: %s", (_label, ids, expected) => {
    expect(hasUnusableIds(cases(...ids))).toBe(expected);
  });

  test("a follow-up answer continues after the highest id, three digits wide, its traceability following", () => {
    const answer = { testCases: cases("TC-001", "TC-002"), traceability: [{ acceptanceCriterion: "c", testCaseIds: ["TC-002", "TC-077"] }] };
    const numbered = numberAfter(cases("TC-004", "tc-0007", " TC-050"), answer);
    expect(numbered.testCases.map((testCase) => testCase.id)).toEqual(["TC-008", "TC-009"]);
    expect(numbered.traceability[0].testCaseIds).toEqual(["TC-009", "TC-077"]);
    expect(numberAfter([], answer).testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002"]);
  });
});
