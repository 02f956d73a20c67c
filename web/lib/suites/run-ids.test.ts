import { expect, test } from "vitest";
import { makeRun } from "@/lib/storage/testing/fixtures";
import type { TestCaseExecution } from "@/lib/types/execution";
import { renumberRunResults } from "./run-ids";

const result = (testCaseId: string, notes = ""): TestCaseExecution => ({
  testCaseId,
  result: "pass",
  actualResult: "",
  defectRef: "",
  notes,
  stepResults: [],
  evidenceIds: [],
  executedAt: null,
});

test("results move with their cases, swaps included; a stale result under a reused id is dropped; others stay", () => {
  const run = makeRun({
    results: {
      "TC-001": result("TC-001", "first"),
      "TC-003": result("TC-003", "third"),
      "TC-009": result("TC-009", "deleted case, id now free"),
      "TC-002": result("TC-002", "deleted case, id reused"),
    },
  });
  const idMap = new Map([
    ["TC-001", "TC-003"],
    ["TC-003", "TC-002"],
    ["TC-004", "TC-001"],
  ]);
  expect(renumberRunResults(run, idMap).results).toEqual({
    "TC-003": result("TC-003", "first"),
    "TC-002": result("TC-002", "third"),
    "TC-009": result("TC-009", "deleted case, id now free"),
  });
});

test("a run the map does not touch comes back as it was", () => {
  const run = makeRun({ results: { "TC-001": result("TC-001") } });
  expect(renumberRunResults(run, new Map([["TC-001", "TC-001"]]))).toBe(run);
});
