import { generateNextTestCaseId, isTestCaseIdTaken } from "@/lib/generation/ids";
import type { Priority, Severity, TestCase, TestCategory } from "@/lib/generation/types";

export type TestCaseFormMode = "add" | "edit";

// What the form holds while the user types: steps as one text, a line each.
export interface TestCaseFormValues {
  id: string;
  title: string;
  objective: string;
  feature: string;
  module: string;
  requirementReference: string;
  category: TestCategory;
  severity: Severity;
  priority: Priority;
  preconditions: string;
  testData: string;
  steps: string;
  expectedResults: string;
  notes: string;
}

export type TestCaseFormErrors = Partial<Record<"id" | "title" | "objective" | "steps" | "expectedResults", string>>;

export function initialFormValues(
  mode: TestCaseFormMode,
  initialValue: TestCase | undefined,
  existingTestCases: readonly TestCase[],
  defaultFeature = "",
  defaultModule = "",
): TestCaseFormValues {
  return {
    id: initialValue?.id ?? (mode === "add" ? generateNextTestCaseId(existingTestCases) : ""),
    title: initialValue?.title ?? "",
    objective: initialValue?.objective ?? "",
    feature: initialValue?.feature ?? defaultFeature,
    module: initialValue?.module ?? defaultModule,
    requirementReference: initialValue?.requirementReference ?? "",
    category: initialValue?.category ?? "Functional",
    severity: initialValue?.severity ?? "Minor",
    priority: initialValue?.priority ?? "Medium",
    preconditions: initialValue?.preconditions ?? "",
    testData: initialValue?.testData ?? "",
    steps: initialValue?.steps.join("\n") ?? "",
    expectedResults: initialValue?.expectedResults ?? "",
    notes: initialValue?.notes ?? "",
  };
}

const stepLines = (steps: string) =>
  steps
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");

export function validateTestCaseForm(
  values: TestCaseFormValues,
  existingTestCases: readonly TestCase[],
  editingId?: string,
): TestCaseFormErrors {
  const errors: TestCaseFormErrors = {};
  if (values.id.trim() === "") errors.id = "ID is required.";
  else if (isTestCaseIdTaken(values.id, existingTestCases, editingId)) errors.id = "This ID is already used by another test case.";
  if (values.title.trim() === "") errors.title = "Title is required.";
  if (values.objective.trim() === "") errors.objective = "Objective is required.";
  if (values.expectedResults.trim() === "") errors.expectedResults = "Expected results are required.";
  if (stepLines(values.steps).length === 0) errors.steps = "At least one step is required.";
  return errors;
}

export function buildTestCase(values: TestCaseFormValues, initialValue: TestCase | undefined): TestCase {
  return {
    id: values.id.trim(),
    title: values.title.trim(),
    objective: values.objective.trim(),
    feature: values.feature.trim(),
    module: values.module.trim(),
    requirementReference: values.requirementReference.trim(),
    category: values.category,
    priority: values.priority,
    severity: values.severity,
    preconditions: values.preconditions.trim(),
    testData: values.testData.trim(),
    steps: stepLines(values.steps),
    expectedResults: values.expectedResults.trim(),
    automationCandidate: initialValue?.automationCandidate ?? false,
    notes: values.notes.trim(),
  };
}
