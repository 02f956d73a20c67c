import type { Priority, TestCase, TestSuite } from "@/lib/generation/types";

export type CsvField = string | number;

// A carriage return is quoted too: spreadsheet tools read a bare one as a row break.
const NEEDS_QUOTES = /[",\n\r]/;

function csvField(value: CsvField): string {
  const text = String(value);
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// Rows end with CR LF, none after the last row, and there is no byte-order mark.
export function toCsv(headerRow: readonly CsvField[], rows: readonly (readonly CsvField[])[]): string {
  return [headerRow, ...rows].map((row) => row.map(csvField).join(",")).join("\r\n");
}

const NO_STEPS = "(no steps provided)";
const PRIORITY_NUMBERS: Readonly<Record<Priority, number>> = { High: 1, Medium: 2, Low: 3 };

export const numberedSteps = (steps: readonly string[]) => steps.map((step, index) => `${index + 1}. ${step}`).join("\n");

const stepsOrPlaceholder = (testCase: TestCase) => (testCase.steps.length > 0 ? testCase.steps : [NO_STEPS]);

export function azureDevOpsCsv(suite: TestSuite): string {
  const areaPath = suite.module.trim() === "" ? suite.featureName : suite.module;
  const rows = suite.testCases.flatMap((testCase) => {
    const steps = stepsOrPlaceholder(testCase);
    return steps.map((step, index) => [
      "",
      "Test Case",
      testCase.title,
      index + 1,
      step,
      index === steps.length - 1 ? testCase.expectedResults : "",
      areaPath,
      PRIORITY_NUMBERS[testCase.priority] ?? testCase.priority,
    ]);
  });
  return toCsv(["ID", "Work Item Type", "Title", "Test Step", "Step Action", "Step Expected", "Area Path", "Priority"], rows);
}

export function xrayCsv(suite: TestSuite): string {
  const rows = suite.testCases.flatMap((testCase) => {
    const steps = stepsOrPlaceholder(testCase);
    return steps.map((step, index) => [
      testCase.title,
      "Manual",
      step,
      index === 0 ? testCase.testData : "",
      index === steps.length - 1 ? testCase.expectedResults : "",
      testCase.priority,
      testCase.category,
    ]);
  });
  return toCsv(["Test Summary", "Test Type", "Action", "Data", "Expected Result", "Priority", "Labels"], rows);
}

export function testRailCsv(suite: TestSuite): string {
  const rows = suite.testCases.map((testCase) => [
    testCase.title,
    testCase.category,
    testCase.priority,
    testCase.preconditions,
    numberedSteps(testCase.steps),
    testCase.expectedResults,
    testCase.requirementReference,
  ]);
  return toCsv(["Title", "Type", "Priority", "Preconditions", "Steps", "Expected Result", "References"], rows);
}

export function genericCsv(suite: TestSuite): string {
  const rows = suite.testCases.map((testCase) => [
    testCase.id,
    testCase.title,
    testCase.objective,
    testCase.feature,
    testCase.module,
    testCase.requirementReference,
    testCase.category,
    testCase.priority,
    testCase.severity,
    testCase.preconditions,
    testCase.testData,
    numberedSteps(testCase.steps),
    testCase.expectedResults,
    testCase.automationCandidate ? "Yes" : "No",
    testCase.notes,
  ]);
  return toCsv(
    [
      "ID",
      "Title",
      "Objective",
      "Feature",
      "Module",
      "Requirement Reference",
      "Category",
      "Priority",
      "Severity",
      "Preconditions",
      "Test Data",
      "Steps",
      "Expected Results",
      "Automation Candidate",
      "Notes",
    ],
    rows,
  );
}
