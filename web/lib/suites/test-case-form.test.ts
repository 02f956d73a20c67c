import { describe, expect, test } from "vitest";
import { buildTestCase, initialFormValues, validateTestCaseForm, type TestCaseFormValues } from "./test-case-form";
import { makeCase, makeCases } from "./test-fixtures";

const EXISTING = makeCases(3);

function filled(change: Partial<TestCaseFormValues> = {}): TestCaseFormValues {
  return { ...initialFormValues("add", undefined, EXISTING), title: "T", objective: "O", steps: "Open", expectedResults: "E", ...change };
}

test("a new case starts with the next id, the defaults given and the hand-made defaults", () => {
  expect(initialFormValues("add", undefined, EXISTING, "Checkout", "Payments")).toMatchObject({
    id: "TC-004",
    feature: "Checkout",
    module: "Payments",
    category: "Functional",
    severity: "Minor",
    priority: "Medium",
    steps: "",
  });
});

describe("validateTestCaseForm", () => {
  test.each([
    { description: "a complete form", values: filled(), errors: {} },
    { description: "an id taken in another case", values: filled({ id: "tc-003" }), errors: { id: "This ID is already used by another test case." } },
    { description: "a blank id", values: filled({ id: "  " }), errors: { id: "ID is required." } },
    { description: "blank steps lines only", values: filled({ steps: " \n\n  " }), errors: { steps: "At least one step is required." } },
    {
      description: "an empty form, every error at once",
      values: filled({ title: " ", objective: "", steps: "", expectedResults: "", id: "" }),
      errors: {
        id: "ID is required.",
        title: "Title is required.",
        objective: "Objective is required.",
        expectedResults: "Expected results are required.",
        steps: "At least one step is required.",
      },
    },
  ])("$description", ({ values, errors }) => {
    expect(validateTestCaseForm(values, EXISTING)).toEqual(errors);
  });

  test("in edit mode the case's own id passes", () => {
    expect(validateTestCaseForm(filled({ id: "TC-003" }), EXISTING, "TC-003")).toEqual({});
  });
});

test("a submitted case is trimmed, keeps non-empty step lines and the automation flag it had", () => {
  const initial = makeCase("TC-002", { automationCandidate: true });
  const built = buildTestCase(
    { ...initialFormValues("edit", initial, EXISTING), title: "  New title ", steps: "  Open  \n\n Pay \r\n" },
    initial,
  );
  expect(built).toEqual({ ...initial, title: "New title", steps: ["Open", "Pay"] });
  expect(buildTestCase(filled(), undefined).automationCandidate).toBe(false);
});
