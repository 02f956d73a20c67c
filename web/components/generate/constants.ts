import { EMPTY_GENERATE_FORM, type GenerateForm, type TestCategory } from "@/lib/generation/types";

export { EMPTY_GENERATE_FORM };

export const CATEGORY_DESCRIPTIONS: Readonly<Record<TestCategory, string>> = {
  Functional: "Verifies the feature behaves as intended and meets the stated requirements.",
  Negative: "Verifies the system handles invalid input or unexpected actions gracefully.",
  Validation: "Verifies input validation rules and error messages are enforced correctly.",
  Boundary: "Tests values at the edges of valid ranges: minimums, maximums, and just outside them.",
  API: "Tests the underlying API directly: requests, responses, status codes, and contracts.",
  UI: "Verifies visual layout, elements, and interactions in the user interface.",
  Integration: "Verifies that different modules or systems work correctly together.",
  Regression: "Confirms existing functionality still works correctly after a change.",
  Security: "Tests for vulnerabilities, unauthorized access, and improper data exposure.",
  Accessibility: "Verifies the feature is usable with screen readers, keyboard navigation, and sufficient contrast.",
  Exploratory: "Unscripted, experience-based testing to uncover issues a fixed script would miss.",
};

export type RequiredTextField = "featureName" | "module" | "userStory" | "acceptanceCriteria";
export const REQUIRED_TEXT_FIELDS: readonly RequiredTextField[] = ["featureName", "module", "userStory", "acceptanceCriteria"];

export const FIELD_ERROR_MESSAGES: Readonly<Record<RequiredTextField, string>> = {
  featureName: "Feature Name is required.",
  module: "Module is required.",
  userStory: "User Story is required to generate accurate test cases.",
  acceptanceCriteria: "Acceptance Criteria helps the AI generate better test coverage.",
};

export const CATEGORIES_ERROR_MESSAGE = "Select at least one testing category.";

export type FieldErrors = Partial<Record<RequiredTextField | "testingCategories", string>>;

export const PROGRESS_MESSAGES = [
  "Analyzing the requirement...",
  "Identifying edge cases and risks...",
  "Drafting test cases...",
  "Validating structure and coverage...",
  "Still working, quality takes a moment...",
] as const;

const PROGRESS_STEP_SECONDS = 5;

export function progressMessage(elapsedSeconds: number): string {
  const index = Math.min(Math.floor(elapsedSeconds / PROGRESS_STEP_SECONDS), PROGRESS_MESSAGES.length - 1);
  return PROGRESS_MESSAGES[Math.max(0, index)];
}

const CONTENT_FIELDS = [
  "featureName",
  "module",
  "requirementRef",
  "userStory",
  "acceptanceCriteria",
  "businessRules",
  "additionalContext",
  "apiDocumentation",
  "uiNotes",
] as const satisfies readonly (keyof GenerateForm)[];

// The categories and the format do not count: they always have a value.
export function hasFormContent(form: GenerateForm): boolean {
  return CONTENT_FIELDS.some((field) => (form[field] ?? "").trim() !== "");
}

export function validateGenerateForm(form: GenerateForm): FieldErrors {
  const errors: FieldErrors = {};
  for (const field of REQUIRED_TEXT_FIELDS) {
    if (form[field].trim() === "") errors[field] = FIELD_ERROR_MESSAGES[field];
  }
  if (form.testingCategories.length === 0) errors.testingCategories = CATEGORIES_ERROR_MESSAGE;
  return errors;
}

// Clicking adds at the end, so the list keeps the order the user chose them in.
export function toggleCategory(categories: readonly TestCategory[], category: TestCategory): TestCategory[] {
  return categories.includes(category) ? categories.filter((entry) => entry !== category) : [...categories, category];
}

const OPTIONAL_SECTIONS = ["businessRules", "additionalContext", "apiDocumentation", "uiNotes"] as const;

// Whether filling the form from a source should open "Optional Information".
export function hasOptionalSections(source: Partial<Record<(typeof OPTIONAL_SECTIONS)[number], string>>): boolean {
  return OPTIONAL_SECTIONS.some((field) => (source[field] ?? "") !== "");
}

export const GENERATE_PATH = "/generate";

// The exported pages may be reached as /generate, /generate/ or /generate.html.
export function normalizePath(pathname: string): string {
  let path = pathname.replace(/\.html$/, "").replace(/\/index$/, "/");
  while (path.length > 1 && path.endsWith("/")) path = path.slice(0, -1);
  return path === "" ? "/" : path;
}
