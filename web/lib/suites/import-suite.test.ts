import { describe, expect, test } from "vitest";
import { buildExportFile } from "@/lib/exports/export-suites";
import type { TestSuite } from "@/lib/generation/types";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { IMPORT_ERROR_MESSAGE, parseSuiteImport } from "./import-suite";
import { makeCase, withAnalysis } from "./test-fixtures";

const NEW = { id: "new-id", createdAt: "2026-03-01T12:00:00.000Z" };

describe("parseSuiteImport", () => {
  test("an export comes back whole under a new id and time, live", () => {
    const exported = withAnalysis(
      makeSuite({ id: "old", deletedAt: "2026-02-01T00:00:00.000Z", model: "m", testCases: [makeCase("TC-001"), makeCase("TC-002")] }),
      [{ acceptanceCriterion: "AC1", testCaseIds: ["TC-002"] }],
    );
    expect(parseSuiteImport(JSON.stringify(exported), NEW)).toEqual({ ...exported, ...NEW, deletedAt: null });
  });

  test.each([
    { description: "text that is not JSON", text: "{ not json" },
    { description: "a JSON list", text: JSON.stringify([makeSuite()]) },
    { description: "an object without testCases", text: JSON.stringify({ featureName: "Checkout" }) },
    { description: "a name that is not text", text: JSON.stringify({ featureName: 7, testCases: [] }) },
    { description: "cases that are not a list", text: JSON.stringify({ featureName: "x", testCases: {} }) },
    { description: "a case that is not an object", text: JSON.stringify({ featureName: "x", testCases: ["TC-001"] }) },
    { description: "an unknown category", text: JSON.stringify({ featureName: "x", testCases: [{ id: "TC-001", category: "Performance" }] }) },
    { description: "steps that are not texts", text: JSON.stringify({ featureName: "x", testCases: [{ id: "TC-001", steps: [1, 2] }] }) },
    { description: "null", text: "null" },
  ])("$description is refused with the import message", ({ text }) => {
    expect(() => parseSuiteImport(text, NEW)).toThrow(IMPORT_ERROR_MESSAGE);
  });

  test.each([
    { description: "an incomplete analysis", analysis: { summary: { featureName: "x" } } },
    { description: "an analysis of the wrong kind", analysis: { summary: 1 } },
  ])("$description is left out and the cases come in", ({ analysis }) => {
    const suite = parseSuiteImport(JSON.stringify({ featureName: "x", testCases: [{ id: "TC-001", title: "Kept" }], analysis }), NEW);
    expect(suite.analysis).toBeUndefined();
    expect(suite.testCases.map((c) => [c.id, c.title])).toEqual([["TC-001", "Kept"]]);
  });

  test("a sparse file is completed as cases made by hand are, and texts are trimmed", () => {
    const suite = parseSuiteImport(
      JSON.stringify({ featureName: "Search", testCases: [{ id: " TC-007 ", title: "  Finds items ", steps: ["  Type ", "", "Enter"] }] }),
      NEW,
    );
    expect(suite).toEqual({
      id: "new-id",
      featureName: "Search",
      module: "",
      provider: "anthropic",
      createdAt: NEW.createdAt,
      deletedAt: null,
      input: { featureName: "Search", module: "", userStory: "", acceptanceCriteria: "", testingCategories: [] },
      testCases: [
        {
          id: "TC-007",
          title: "Finds items",
          objective: "",
          feature: "",
          module: "",
          requirementReference: "",
          category: "Functional",
          priority: "Medium",
          severity: "Minor",
          preconditions: "",
          testData: "",
          steps: ["Type", "Enter"],
          expectedResults: "",
          automationCandidate: false,
          notes: "",
        },
      ],
    });
  });

  test("an exported suite whose risks lack likelihood, impact or mitigation comes back as it was", async () => {
    const base = withAnalysis(makeSuite({ testCases: [makeCase("TC-001")] }), []);
    const exported: TestSuite = {
      ...base,
      analysis: {
        ...base.analysis!,
        risks: [
          { area: "Security", level: "High", explanation: "Tokens leak" },
          { area: "API", level: "Low", explanation: "Slow replies", likelihood: "Medium" },
          { area: "UI", level: "Medium", explanation: "Layout breaks", impact: "Low", mitigation: "Test at 800 x 600" },
        ],
      },
    };
    const { blob } = await buildExportFile(exported, "json");
    const suite = parseSuiteImport(await blob.text(), NEW);
    expect(suite.analysis?.risks).toEqual(exported.analysis?.risks);
    expect(suite).toEqual({ ...exported, ...NEW, deletedAt: null });
  });

  test("blank or repeated ids are renumbered, the traceability following", () => {
    const file = withAnalysis(makeSuite({ testCases: [makeCase("TC-005"), makeCase("tc-005"), makeCase("  ")] }), [
      { acceptanceCriterion: "AC1", testCaseIds: ["TC-005"] },
    ]);
    const suite = parseSuiteImport(JSON.stringify(file), NEW);
    expect(suite.testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002", "TC-003"]);
    expect(suite.analysis?.traceability).toEqual([{ acceptanceCriterion: "AC1", testCaseIds: ["TC-001"] }]);
  });
});
