import { expect, test, vi } from "vitest";
import { makeRun } from "@/lib/storage/testing/fixtures";
import { readStoredRuns } from "./stored-runs";
import { entry } from "./test-fixtures";

test("a complete run reads back unchanged", () => {
  const run = makeRun({ results: { "TC-1": { ...entry("TC-1", "fail"), stepResults: [{ stepIndex: 0, actual: "x" }], evidenceIds: ["e1"] } } });
  expect(readStoredRuns([JSON.parse(JSON.stringify(run))])).toEqual([run]);
});

test("a hand-edited run is completed member by member", () => {
  const [run] = readStoredRuns([
    {
      id: "r1",
      suiteId: "s1",
      startedAt: "2026-01-01T10:00:00.000Z",
      status: "paused",
      tags: ["a", 3],
      completedAt: "yesterday",
      results: {
        "TC-1": { result: "passed", stepResults: [{ stepIndex: 2, actual: "b" }, { stepIndex: 0, actual: "a" }, { stepIndex: 2, actual: "c" }, "x"] },
        "TC-2": "fail",
        "TC-3": { testCaseId: "TC-9", result: "blocked", evidenceIds: "e1", executedAt: "2026-01-02T10:00:00.000Z" },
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
    tags: ["a"],
    notes: "",
    startedAt: "2026-01-01T10:00:00.000Z",
    completedAt: null,
    results: {
      "TC-1": {
        testCaseId: "TC-1",
        result: "no_run",
        actualResult: "",
        defectRef: "",
        notes: "",
        stepResults: [
          { stepIndex: 0, actual: "a" },
          { stepIndex: 2, actual: "c" },
        ],
        evidenceIds: [],
        executedAt: null,
      },
      // An entry names the key it is stored under.
      "TC-3": { ...entry("TC-3", "blocked", "2026-01-02T10:00:00.000Z") },
    },
    archivedAt: null,
    deletedAt: null,
  });
});

test("rows that are no run at all are left out of the list, not failing it", () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  const rows = [{ suiteId: "s1", startedAt: "2026-01-01T10:00:00.000Z" }, { id: "r2", suiteId: "s1", startedAt: "soon" }, null, makeRun({ id: "ok" })];
  expect(readStoredRuns(rows).map((run) => run.id)).toEqual(["ok"]);
  expect(warn).toHaveBeenCalledTimes(3);
  warn.mockRestore();
});
