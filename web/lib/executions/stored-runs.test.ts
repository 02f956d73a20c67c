import { expect, test } from "vitest";
import { schemaIssueText } from "@/lib/error-message";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { executionRunSchema } from "@/lib/types/execution";
import { readStoredRuns, storedExecutionRunCheck } from "./stored-runs";
import { entry } from "./test-fixtures";

test("a complete run reads back unchanged", () => {
  const run = makeRun({ results: { "TC-1": { ...entry("TC-1", "fail"), stepResults: [{ stepIndex: 0, actual: "x" }], evidenceIds: ["e1"] } } });
  expect(readStoredRuns([JSON.parse(JSON.stringify(run))])).toEqual([run]);
});

test("a run of an earlier version has its missing members completed, and keeps members it does not know", () => {
  const [run] = readStoredRuns([
    {
      id: "r1",
      suiteId: "s1",
      startedAt: "2026-01-01T10:00:00.000Z",
      priority: "kept",
      results: {
        "TC-1": {
          stepResults: [
            { stepIndex: 2, actual: "b" },
            { stepIndex: 0, actual: "a" },
            { stepIndex: 2, actual: "c" },
          ],
        },
        // The key is the case's id, whatever the entry says.
        "TC-3": { testCaseId: "TC-9", result: "blocked", executedAt: "2026-01-02T10:00:00.000Z", flagged: true },
      },
    },
  ]);
  expect(run).toEqual({
    id: "r1",
    suiteId: "s1",
    name: "",
    status: "in_progress",
    environment: "QA",
    buildVersion: "",
    browserDevice: "",
    tester: "",
    tags: [],
    notes: "",
    startedAt: "2026-01-01T10:00:00.000Z",
    completedAt: null,
    results: {
      "TC-1": {
        ...entry("TC-1", "no_run", null),
        stepResults: [
          { stepIndex: 0, actual: "a" },
          { stepIndex: 2, actual: "c" },
        ],
      },
      "TC-3": { ...entry("TC-3", "blocked", "2026-01-02T10:00:00.000Z"), flagged: true },
    },
    archivedAt: null,
    deletedAt: null,
    priority: "kept",
  });
});

test.each([
  { description: "no id", row: { suiteId: "s1", startedAt: "2026-01-01T10:00:00.000Z" }, fault: "id" },
  { description: "a start that is no time", row: { ...makeRun(), startedAt: "soon" }, fault: "startedAt: startedAt is not a time" },
  { description: "an unknown status", row: { ...makeRun(), status: "paused" }, fault: "status" },
  { description: "an unknown result", row: makeRun({ results: { a: { ...entry("a", "pass"), result: "passed" } as never } }), fault: "results.a.result" },
  { description: "an entry that is no record", row: { ...makeRun(), results: { a: "fail" } }, fault: "results.a" },
])("a run with $description fails the read, naming the fault", ({ row, fault }) => {
  expect(() => readStoredRuns([makeRun({ id: "fine" }), row])).toThrow(`A stored execution run is not valid: ${fault}`);
});

const START = "2026-01-01T10:00:00.000Z";

test.each([
  { description: "a complete run", row: makeRun({ results: { "TC-1": entry("TC-1", "pass") } }) },
  { description: "a run lacking members", row: { id: "r1", suiteId: "s1", startedAt: START, extra: 1 } },
  { description: "a run only the schema reads", row: JSON.parse(`{"id":"r1","suiteId":"s1","startedAt":"${START}","__proto__":1}`) },
])("$description is read once per load: the provider's check of the row is what the read hands on", ({ row }) => {
  const value: unknown = JSON.parse(JSON.stringify(row));
  const checked = storedExecutionRunCheck.safeParse(value);
  if (!checked.success) throw checked.error;
  const [read] = readStoredRuns([value]);
  expect(read).toBe(checked.data);
  expect(read).toStrictEqual({ ...(value as object), ...executionRunSchema.parse(value) });
  // A later read makes a run of its own rather than sharing the first.
  const [again] = readStoredRuns([value]);
  expect(again).not.toBe(read);
  expect(again).toStrictEqual(read);
});

test.each([
  { description: "a start that is no time", row: { ...makeRun(), startedAt: "soon" } },
  { description: "an entry that is no record", row: { ...makeRun(), results: { a: "fail" } } },
  { description: "a list", row: [makeRun()] },
])("the provider's check refuses $description with the schema's fault", ({ row }) => {
  const checked = storedExecutionRunCheck.safeParse(row);
  const expected = executionRunSchema.safeParse(row);
  expect(checked.success || expected.success).toBe(false);
  if (checked.success || expected.success) return;
  expect(schemaIssueText(checked.error)).toBe(schemaIssueText(expected.error));
});
