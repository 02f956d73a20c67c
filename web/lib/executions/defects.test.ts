import { describe, expect, test } from "vitest";
import type { TestCase } from "@/lib/generation/types";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import { makeCase } from "@/lib/suites/test-fixtures";
import {
  collectDefectEntries,
  defectModuleOptions,
  defectsBySeverity,
  defectsBySuiteName,
  defectSuiteOptions,
  filterDefects,
  NO_DEFECT_FILTERS,
  suitesAffected,
} from "./defects";
import { entry } from "./test-fixtures";

const caseOf = (id: string, severity: TestCase["severity"]) => ({ ...makeCase(id), title: `Case ${id}`, severity });
const withRef = (id: string, defectRef: string, executedAt: string | null) => ({ ...entry(id, "fail", executedAt), defectRef });

const checkout = makeSuite({ id: "s1", featureName: "Checkout", module: "Payments", testCases: [caseOf("A", "Critical"), caseOf("B", "Minor")] });
const twin = makeSuite({ id: "s2", featureName: "Checkout", module: "", testCases: [caseOf("A", "Major")] });
const login = makeSuite({ id: "s3", featureName: "Login", module: "Account", testCases: [caseOf("A", "Minor")] });

const runs = [
  makeRun({
    id: "r1",
    suiteId: "s1",
    name: "Run 1",
    startedAt: "2026-03-01T08:00:00.000Z",
    results: {
      A: withRef("A", "  PROJ-1 (https://t.example/1)  ", "2026-03-02T09:00:00.000Z"),
      B: withRef("B", "BUG-123", null),
      C: withRef("C", "GONE-1", "2026-03-05T09:00:00.000Z"),
      D: withRef("D", "   ", "2026-03-05T09:00:00.000Z"),
    },
  }),
  makeRun({ id: "r2", suiteId: "s2", archivedAt: "2026-03-10T00:00:00.000Z", results: { A: withRef("A", "X-9", "2026-03-04T00:00:00.000Z") } }),
  makeRun({ id: "r3", suiteId: "s3", deletedAt: "2026-03-10T00:00:00.000Z", results: { A: withRef("A", "X-1", "2026-03-09T00:00:00.000Z") } }),
  makeRun({ id: "r4", suiteId: "gone", results: { A: withRef("A", "X-2", "2026-03-09T00:00:00.000Z") } }),
  makeRun({ id: "r5", suiteId: "s3", results: { A: withRef("A", "X-3", "2026-03-03T00:00:00.000Z") } }),
];
const entries = collectDefectEntries([checkout, twin, login], runs);

describe("collectDefectEntries", () => {
  test("takes trimmed references of live suites' cases from runs not deleted (archived count), newest first", () => {
    expect(entries.map((e) => [e.runId, e.testCaseId, e.rawRef, e.executedAt])).toEqual([
      ["r2", "A", "X-9", "2026-03-04T00:00:00.000Z"],
      ["r5", "A", "X-3", "2026-03-03T00:00:00.000Z"],
      ["r1", "A", "PROJ-1 (https://t.example/1)", "2026-03-02T09:00:00.000Z"],
      // Without its own time, the run's start.
      ["r1", "B", "BUG-123", "2026-03-01T08:00:00.000Z"],
    ]);
    const [, , filed, bare] = entries;
    expect(filed).toMatchObject({ suiteName: "Checkout", module: "Payments", testCaseTitle: "Case A", severity: "Critical", runName: "Run 1" });
    expect(filed.refs).toEqual([{ key: "PROJ-1", url: "https://t.example/1" }]);
    expect(bare.refs).toEqual([]);
  });
});

describe("filters and breakdowns", () => {
  test("options: suites by name, non-empty modules sorted", () => {
    expect(defectSuiteOptions(entries).map((o) => [o.label, o.value])).toEqual([["Checkout", "s2"], ["Checkout", "s1"], ["Login", "s3"]]);
    expect(defectModuleOptions(entries)).toEqual(["Account", "Payments"]);
  });

  test.each([
    ["none", NO_DEFECT_FILTERS, ["r2", "r5", "r1", "r1"]],
    ["a suite", { ...NO_DEFECT_FILTERS, suiteId: "s1" }, ["r1", "r1"]],
    ["a module", { ...NO_DEFECT_FILTERS, module: "Account" }, ["r5"]],
    ["a severity", { ...NO_DEFECT_FILTERS, severity: "Minor" }, ["r5", "r1"]],
    ["all three", { suiteId: "s1", module: "Payments", severity: "Major" }, []],
  ])("filter: %s", (_, filters, runIds) => {
    expect(filterDefects(entries, filters).map((e) => e.runId)).toEqual(runIds);
  });

  test("two suites of one name share a By Suite row but count twice as affected", () => {
    expect(defectsBySuiteName(entries)).toEqual([
      { name: "Checkout", count: 3 },
      { name: "Login", count: 1 },
    ]);
    expect(suitesAffected(entries)).toBe(3);
    expect(defectsBySeverity(entries)).toEqual([
      { severity: "Critical", count: 1 },
      { severity: "Major", count: 1 },
      { severity: "Minor", count: 2 },
      { severity: "Trivial", count: 0 },
    ]);
  });

  test("By Suite keeps the first five, ties in order of first appearance", () => {
    const many = ["F", "E", "D", "C", "B", "A", "A"].map((suiteName) => ({ ...entries[0], suiteName }));
    expect(defectsBySuiteName(many).map((row) => row.name)).toEqual(["A", "F", "E", "D", "C"]);
  });
});
