import { describe, expect, test } from "vitest";
import { EMPTY_GENERATE_FORM, type GenerateForm } from "@/lib/generation/types";
import { hasFormContent, normalizePath, progressMessage, toggleCategory, validateGenerateForm } from "./constants";
import { exampleToText, GENERATE_EXAMPLES } from "./examples";

const FILLED: GenerateForm = {
  ...EMPTY_GENERATE_FORM,
  featureName: "Login",
  module: "Auth",
  userStory: "As a user...",
  acceptanceCriteria: "Given...",
};

describe("validation", () => {
  test.each([
    ["a filled form", {}, {}],
    ["spaces only in Feature Name", { featureName: "   " }, { featureName: "Feature Name is required." }],
    ["an empty Module", { module: "" }, { module: "Module is required." }],
    ["a blank User Story", { userStory: "\n\t" }, { userStory: "User Story is required to generate accurate test cases." }],
    [
      "no Acceptance Criteria",
      { acceptanceCriteria: "" },
      { acceptanceCriteria: "Acceptance Criteria helps the AI generate better test coverage." },
    ],
    ["no category", { testingCategories: [] }, { testingCategories: "Select at least one testing category." }],
    [
      "everything missing at once",
      { ...EMPTY_GENERATE_FORM, testingCategories: [] },
      {
        featureName: "Feature Name is required.",
        module: "Module is required.",
        userStory: "User Story is required to generate accurate test cases.",
        acceptanceCriteria: "Acceptance Criteria helps the AI generate better test coverage.",
        testingCategories: "Select at least one testing category.",
      },
    ],
  ] as [string, Partial<GenerateForm>, Record<string, string>][])("%s", (_case, change, errors) => {
    expect(validateGenerateForm({ ...FILLED, ...change })).toEqual(errors);
  });
});

describe("form content", () => {
  test.each([
    ["the empty form", {}, false],
    ["only spaces", { featureName: "  ", uiNotes: "\n" }, false],
    ["other categories and Gherkin", { testingCategories: ["API"], testCaseFormat: "gherkin" }, false],
    ["a requirement ID", { requirementRef: "US-1" }, true],
    ["UI notes", { uiNotes: "x" }, true],
  ] as [string, Partial<GenerateForm>, boolean][])("%s: %s", (_case, change, expected) => {
    expect(hasFormContent({ ...EMPTY_GENERATE_FORM, ...change })).toBe(expected);
  });
});

describe("progress text", () => {
  test.each([
    [0, "Analyzing the requirement..."],
    [4, "Analyzing the requirement..."],
    [5, "Identifying edge cases and risks..."],
    [12, "Drafting test cases..."],
    [19, "Validating structure and coverage..."],
    [20, "Still working, quality takes a moment..."],
    [600, "Still working, quality takes a moment..."],
  ])("at %i s", (seconds, text) => {
    expect(progressMessage(seconds)).toBe(text);
  });
});

test("a clicked category is appended or removed, keeping the order of clicking", () => {
  const chosen = toggleCategory(toggleCategory(["Functional", "Validation", "Negative"], "Security"), "Validation");
  expect(chosen).toEqual(["Functional", "Negative", "Security"]);
  expect(toggleCategory(chosen, "API")).toEqual(["Functional", "Negative", "Security", "API"]);
});

test.each([
  ["/generate", "/generate"],
  ["/generate/", "/generate"],
  ["/generate.html", "/generate"],
  ["/", "/"],
  ["/index.html", "/"],
])("path %s reads as %s", (path, normal) => {
  expect(normalizePath(path)).toBe(normal);
});

describe("examples", () => {
  test("five examples, in order, each a form with every field filled", () => {
    expect(GENERATE_EXAMPLES.map((example) => example.featureName)).toEqual([
      "User Authentication",
      "Password Reset",
      "Shopping Cart Checkout",
      "Profile Settings Update",
      "Document Upload",
    ]);
    for (const example of GENERATE_EXAMPLES) {
      expect(Object.values(example).every((value) => value.length > 0)).toBe(true);
      expect(example).not.toHaveProperty("testCaseFormat");
    }
  });

  test("the copied text of an example with multi-line fields", () => {
    expect(exampleToText(GENERATE_EXAMPLES[0])).toBe(
      [
        "Feature Name: User Authentication",
        "Module: Login",
        "Requirement ID: US-1234",
        "",
        "User Story:",
        "As a registered user, I want to log into my account, so that I can access my dashboard.",
        "",
        "Acceptance Criteria:",
        "Given a valid email and password, when I click Login, then I should be redirected to my dashboard.",
        "Invalid credentials display an error.",
        "The account locks after five failed login attempts.",
        "",
        "Business Rules:",
        "Maximum login attempts: 5",
        "",
        "Additional Context:",
        "Supports Google OAuth and email login.",
        "",
        "API Documentation:",
        "POST /api/login",
        "{ email, password }",
        "200 { token } / 401 Unauthorized",
        "",
        "UI Notes:",
        "Display inline validation errors.",
        "",
        "Testing Categories: Functional, Negative, Boundary, Validation, Security",
      ].join("\n"),
    );
  });

  test("the password reset API documentation keeps its empty line between the two endpoints", () => {
    expect(GENERATE_EXAMPLES[1].apiDocumentation.split("\n")[3]).toBe("");
  });
});
