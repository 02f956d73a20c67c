import { expect, test } from "vitest";
import { schemaIssueText } from "@/lib/error-message";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { executionRunSchema } from "@/lib/types/execution";
import { readStoredRun } from "./read-stored-run";
import { readStoredRuns } from "./stored-runs";
import { entry } from "./test-fixtures";

const START = "2026-01-01T10:00:00.000Z";
const LATER = "2026-01-02T10:00:00.000Z";
const run = (overrides: Record<string, unknown> = {}) => ({ ...makeRun(), ...overrides });
// As storage hands it over.
const stored = (value: unknown): unknown => JSON.parse(JSON.stringify(value));

// What the reader stands in for.
function throughSchema(row: unknown) {
  return { ...(row as object), ...executionRunSchema.parse(row) };
}

test.each([
  {
    description: "a complete run",
    row: run({
      status: "completed",
      tags: ["smoke", "nightly"],
      completedAt: LATER,
      results: { "TC-1": { ...entry("TC-1", "fail"), stepResults: [{ stepIndex: 0, actual: "x" }, { stepIndex: 3, actual: "y" }], evidenceIds: ["e1"] } },
      archivedAt: LATER,
      deletedAt: LATER,
    }),
  },
  { description: "a run lacking every member that has a default", row: { id: "r1", suiteId: "s1", startedAt: START } },
  { description: "an entry lacking every member, its id among them", row: run({ results: { "TC-1": {} } }) },
  {
    description: "members stored in another order than the schema's, and unknown ones among them",
    row: { results: {}, priority: "high", startedAt: START, "7": 1, id: "r1", suiteId: "s1", zeta: { nested: [1] }, "2": null },
  },
  {
    description: "entries with unknown members, with and without an id, under keys that look like numbers",
    row: run({
      results: {
        "TC-2": { flagged: true, result: "pass", "3": "x", review: { by: "ann" } },
        "10": { testCaseId: "10", notes: "n", extra: null },
        "2": { extra: [1, 2], testCaseId: "TC-2" },
      },
    }),
  },
  { description: "an entry whose id differs from its key", row: run({ results: { "TC-3": { ...entry("TC-9", "blocked"), testCaseId: "TC-9" } } }) },
  {
    description: "step results with members the schema does not know, repeated and out of order",
    row: run({
      results: {
        "TC-1": {
          stepResults: [
            { stepIndex: 2, actual: "b", shot: "s.png" },
            { actual: "a", stepIndex: 0 },
            { stepIndex: 2, actual: "c" },
            { stepIndex: 1, actual: "d", extra: 1 },
            { stepIndex: 0, actual: "e" },
          ],
        },
      },
    }),
  },
  { description: "a repeated step that is in order otherwise", row: run({ results: { a: { stepResults: [{ stepIndex: 1, actual: "a" }, { stepIndex: 1, actual: "b" }] } } }) },
  {
    description: "null and missing times",
    row: { id: "r1", suiteId: "s1", startedAt: START, completedAt: null, deletedAt: LATER, results: { a: { executedAt: null }, b: { executedAt: LATER }, c: {} } },
  },
  { description: "times in other forms Date.parse takes", row: run({ startedAt: "2026-01-01", completedAt: "January 2, 2026 10:00" }) },
])("$description reads as the schema reads it", ({ row }) => {
  const value = stored(row);
  const expected = throughSchema(value);
  const read = readStoredRun(value);
  expect(read).toStrictEqual(expected);
  // Runs are written back as JSON: the order of the keys counts.
  expect(JSON.stringify(read)).toBe(JSON.stringify(expected));
  expect(readStoredRuns([value])).toStrictEqual([expected]);
});

const withEntry = (value: unknown) => run({ results: { a: value } });
const withStep = (step: unknown) => withEntry({ stepResults: [{ stepIndex: 0, actual: "a" }, step] });

test.each([
  { description: "a row that is no object", row: "run" },
  { description: "a row that is a list", row: [makeRun()] },
  { description: "no row at all", row: null },
  { description: "an empty id", row: run({ id: "" }) },
  { description: "no id", row: run({ id: undefined }) },
  { description: "a suite id of the wrong kind", row: run({ suiteId: 1 }) },
  { description: "a name of the wrong kind", row: run({ name: 7 }) },
  { description: "a null where a text has a default", row: run({ tester: null }) },
  { description: "tags that are no list", row: run({ tags: "smoke" }) },
  { description: "a tag that is no text", row: run({ tags: ["smoke", 1] }) },
  { description: "an unknown status", row: run({ status: "paused" }) },
  { description: "a null status", row: run({ status: null }) },
  { description: "no start", row: run({ startedAt: undefined }) },
  { description: "a start that is no time", row: run({ startedAt: "soon" }) },
  { description: "a blank end", row: run({ completedAt: "" }) },
  { description: "an archive time that is a number", row: run({ archivedAt: 1767261600000 }) },
  { description: "results that are text", row: run({ results: "none" }) },
  { description: "results that are a list", row: run({ results: [entry("a", "pass")] }) },
  { description: "null results", row: run({ results: null }) },
  { description: "an entry that is no object", row: withEntry("fail") },
  { description: "an entry that is a list", row: withEntry([]) },
  { description: "an entry id of the wrong kind", row: withEntry({ testCaseId: 1 }) },
  { description: "an unknown result", row: withEntry({ result: "passed" }) },
  { description: "a null result", row: withEntry({ result: null }) },
  { description: "notes of the wrong kind", row: withEntry({ notes: false }) },
  { description: "an evidence id that is no text", row: withEntry({ evidenceIds: [3] }) },
  { description: "an entry saved at no time", row: withEntry({ executedAt: "later" }) },
  { description: "step results that are no list", row: withEntry({ stepResults: {} }) },
  { description: "a step result that is no object", row: withStep(null) },
  { description: "a negative step index", row: withStep({ stepIndex: -1, actual: "b" }) },
  { description: "a fractional step index", row: withStep({ stepIndex: 1.5, actual: "b" }) },
  { description: "a step index beyond the safe integers", row: withStep({ stepIndex: 2 ** 53, actual: "b" }) },
  { description: "a step index that is text", row: withStep({ stepIndex: "1", actual: "b" }) },
  { description: "a step without its text", row: withStep({ stepIndex: 1 }) },
])("$description: the reader declines, and the read fails as before", ({ row }) => {
  const value = stored(row);
  expect(readStoredRun(value)).toBeUndefined();
  const checked = executionRunSchema.safeParse(value);
  if (checked.success) throw new Error("the schema takes this row");
  expect(() => readStoredRuns([makeRun({ id: "fine" }), value])).toThrow(
    new Error(`A stored execution run is not valid: ${schemaIssueText(checked.error)}`),
  );
});

class StoredRun {
  constructor(readonly id: string) {}
  suiteId = "s1";
  startedAt = START;
}

test.each([
  { description: "a __proto__ member of the run", row: JSON.parse(`{"id":"r1","suiteId":"s1","startedAt":"${START}","__proto__":{"x":1}}`) },
  { description: "a __proto__ key among the results", row: JSON.parse(`{"id":"r1","suiteId":"s1","startedAt":"${START}","results":{"__proto__":{}}}`) },
  { description: "a __proto__ member of an entry", row: JSON.parse(`{"id":"r1","suiteId":"s1","startedAt":"${START}","results":{"a":{"__proto__":1}}}`) },
  { description: "a run that is no plain object", row: new StoredRun("r1") },
  { description: "a run without a prototype", row: Object.assign(Object.create(null) as object, makeRun()) },
])("$description is left to the schema, which reads it as before", ({ row }) => {
  expect(readStoredRun(row)).toBeUndefined();
  expect(readStoredRuns([row])).toStrictEqual([throughSchema(row)]);
});
