import { afterEach, describe, expect, test, vi } from "vitest";
import { EMPTY_GENERATE_FORM } from "@/lib/generation/types";
import {
  ACCURACY_REVIEW_SYSTEM_PROMPT,
  ACCURACY_REVIEW_USER_TEMPLATE,
  BUG_REPORT_SYSTEM_PROMPT,
  BUG_REPORT_USER_TEMPLATE,
  EXISTING_TEST_CASES_INTRO,
  GHERKIN_STEPS_INSTRUCTION,
  KANBAN_SUMMARY_SYSTEM_PROMPT,
  KANBAN_SUMMARY_USER_TEMPLATE,
  QA_ANALYSIS_SYSTEM_PROMPT,
  QA_ANALYSIS_USER_TEMPLATE,
  STANDARD_STEPS_INSTRUCTION,
  buildAccuracyReviewPrompt,
  buildAnalysisPrompt,
  buildBugReportPrompt,
  buildKanbanSummaryPrompt,
  fillTemplate,
  parseAcceptanceCriteria,
} from "./prompts";
import type { AccuracyReviewInput, AnalysisInput, BugReportContext } from "./types";

describe("prompt texts", () => {
  test.each([
    ["QA_ANALYSIS_SYSTEM_PROMPT", QA_ANALYSIS_SYSTEM_PROMPT, 101, "You are a Senior QA Engineer with deep experience testing enterprise software.", "Respond with JSON only, matching the provided schema exactly. Do not include any text outside the JSON object."],
    ["QA_ANALYSIS_USER_TEMPLATE", QA_ANALYSIS_USER_TEMPLATE, 47, "Analyze the following feature and produce a complete QA analysis report.", 'For "traceability": create EXACTLY one entry per item in the Acceptance Criteria Checklist above, using that item\'s exact text as "acceptanceCriterion" — copy it verbatim, character for character, do not shorten, paraphrase, or reword it, and do not add, drop, merge, or split checklist items. For each one, list the IDs of every test case that verifies it, or an empty array if none do. Only include a test case ID if its "expectedResults" actually proves that specific criterion\'s claim — do not include it just because it belongs to the same feature or flow. Example: a criterion about a successful login with valid credentials is NOT verified by a test case about a blank or invalid field, even though both are about the login form.'],
    ["ACCURACY_REVIEW_SYSTEM_PROMPT", ACCURACY_REVIEW_SYSTEM_PROMPT, 16, "You are a Senior QA Engineer reviewing an already-written set of test cases against the original requirement they were supposed to cover.", "Respond with JSON only, matching the provided schema exactly. Do not include any text outside the JSON object."],
    ["ACCURACY_REVIEW_USER_TEMPLATE", ACCURACY_REVIEW_USER_TEMPLATE, 26, "Original requirement for: {{featureName}}", "Include only test cases that have a genuine problem — omit every test case that looks correct."],
    ["BUG_REPORT_SYSTEM_PROMPT", BUG_REPORT_SYSTEM_PROMPT, 10, "You are a Senior QA Engineer writing a bug report from a failed test execution, ready to file directly into an issue tracker.", "Respond with JSON only, matching the provided schema exactly. Do not include any text outside the JSON object."],
    ["BUG_REPORT_USER_TEMPLATE", BUG_REPORT_USER_TEMPLATE, 24, "Feature: {{featureName}}", '{ "title": string, "description": string, "stepsToReproduce": string[], "expectedResult": string, "actualResult": string, "severity": "Critical" | "Major" | "Minor" | "Trivial" }'],
    ["KANBAN_SUMMARY_SYSTEM_PROMPT", KANBAN_SUMMARY_SYSTEM_PROMPT, 13, "You are a QA lead giving a quick standup-style readout of a Kanban board's current state.", "Respond with JSON only, matching the provided schema exactly. Do not include any text outside the JSON object."],
    ["KANBAN_SUMMARY_USER_TEMPLATE", KANBAN_SUMMARY_USER_TEMPLATE, 9, "Today's date: {{today}}", '{ "summary": string, "highlights": string[] }'],
  ])("%s has %i lines, its first and last as written", (_name, text, count, first, last) => {
    const lines = text.split("\n");
    expect(lines).toHaveLength(count);
    expect(lines[0]).toBe(first);
    expect(lines.at(-1)).toBe(last);
    expect(text.endsWith("\n")).toBe(false);
    expect(text).not.toMatch(/\r/);
  });

  test("the analysis system prompt keeps indentation, escaped quotes and one sample address", () => {
    const lines = QA_ANALYSIS_SYSTEM_PROMPT.split("\n");
    expect(lines).toContain('  "steps": [');
    expect(lines).toContain('    "Navigate to the login page.",');
    expect(lines).toContain(
      '  "expectedResults": "An inline error reading \\"Invalid email or password\\" is displayed; the user remains on the login page with the email field retained and the password field cleared.",',
    );
    expect(lines).toContain(
      '  "expectedResults": "An inline error reading \\"Email is required\\" is displayed beneath the email field; no login request is submitted.",',
    );
    const addresses = QA_ANALYSIS_SYSTEM_PROMPT.match(/[\w.+-]+@[\w-]+\.[\w.]+/g) ?? [];
    const sample = addresses.filter((address) => address.endsWith("@example.com"));
    expect(sample).toHaveLength(3);
    expect(new Set(sample).size).toBe(1);
    expect(QA_ANALYSIS_SYSTEM_PROMPT).not.toContain(" + ");
    // The two examples parse once their escapes are read as JSON.
    const blocks = QA_ANALYSIS_SYSTEM_PROMPT.match(/^\{\n[\s\S]*?\n\}$/gm) ?? [];
    expect(blocks.map((block) => JSON.parse(block).id)).toEqual(["TC-004", "TC-005"]);
  });

  test.each([
    [QA_ANALYSIS_USER_TEMPLATE, ["acceptanceCriteria", "acceptanceCriteriaChecklist", "additionalContext", "apiDocumentation", "businessRules", "existingTestCasesSection", "featureName", "module", "requirementRef", "stepsFormatInstruction", "testingCategories", "uiNotes", "userStory"]],
    [ACCURACY_REVIEW_USER_TEMPLATE, ["acceptanceCriteria", "additionalContext", "apiDocumentation", "businessRules", "featureName", "testCases", "uiNotes", "userStory"]],
    [BUG_REPORT_USER_TEMPLATE, ["actualResult", "browserDevice", "buildVersion", "environment", "expectedResults", "featureName", "notes", "requirementReference", "steps", "testCaseObjective", "testCaseTitle"]],
    [KANBAN_SUMMARY_USER_TEMPLATE, ["cards", "today"]],
  ])("template %# names exactly its placeholders", (template, names) => {
    const found = [...template.matchAll(/\{\{(\w+)\}\}/g)].map((match) => match[1]);
    expect([...new Set(found)].sort()).toEqual(names);
  });

  test("the one-line instructions are single lines", () => {
    for (const text of [GHERKIN_STEPS_INSTRUCTION, STANDARD_STEPS_INSTRUCTION, EXISTING_TEST_CASES_INTRO]) {
      expect(text.split("\n")).toHaveLength(1);
    }
    expect(GHERKIN_STEPS_INSTRUCTION).toMatch(/^Write each test case's "steps" in BDD \(Gherkin\) style:/);
    expect(STANDARD_STEPS_INSTRUCTION).toMatch(/"Click Submit"\)\.$/);
    expect(EXISTING_TEST_CASES_INTRO).toMatch(/than every title in this list:$/);
  });
});

describe("fillTemplate", () => {
  test.each([
    ["fills every occurrence", "{{a}} and {{a}}", { a: "x" }, "x and x"],
    ["leaves unknown placeholders", "{{a}} {{b}}", { a: "x" }, "x {{b}}"],
    ["never rescans inserted text", "{{a}} {{b}}", { a: "{{b}}", b: "y" }, "{{b}} y"],
    ["keeps replacement patterns as typed", "{{a}}", { a: "$& $1 $$ $`" }, "$& $1 $$ $`"],
    ["needs word characters between the braces", "{{a-b}} {{}} {{ a }}", { a: "x" }, "{{a-b}} {{}} {{ a }}"],
    ["does not read inherited members", "{{toString}}", {}, "{{toString}}"],
  ])("%s", (_label, template, values, expected) => {
    expect(fillTemplate(template, values)).toBe(expected);
  });
});

describe("parseAcceptanceCriteria", () => {
  test.each([
    ["list marks removed, empty lines dropped", "- First rule\n* Second rule\n\n", [["First rule", ["First rule"]], ["Second rule", ["Second rule"]]]],
    [
      "Gherkin blocks; leading plain lines dropped",
      "Intro line\nScenario: Valid login\nGiven a user\nWhen they log in\nscenario:    Locked out\n- Then an error shows",
      [
        ["Valid login", ["Given a user", "When they log in"]],
        ["Locked out", ["Then an error shows"]],
      ],
    ],
    ["scenario outlines are plain lines", "Scenario Outline: One\nScenario Outline: Two", [["Scenario Outline: One", ["Scenario Outline: One"]], ["Scenario Outline: Two", ["Scenario Outline: Two"]]]],
    ["a scenario line needs text after its colon", "Scenario:   \nplain", [["Scenario:", ["Scenario:"]], ["plain", ["plain"]]]],
    ["a hyphenated scenario line is plain", "- Scenario: A", [["Scenario: A", ["Scenario: A"]]]],
    ["numbering stays in labels; carriage returns go", "1. First\r\n2. Second\r\n", [["1. First", ["1. First"]], ["2. Second", ["2. Second"]]]],
    ["lines holding only list marks are dropped", "-\n* \n--- Real", [["Real", ["Real"]]]],
    [
      "a sign or a pattern is no list mark",
      "-5 °C is refused\n- -0.5 is rounded\n*.tmp files are skipped",
      [["-5 °C is refused", ["-5 °C is refused"]], ["-0.5 is rounded", ["-0.5 is rounded"]], ["*.tmp files are skipped", ["*.tmp files are skipped"]]],
    ],
    ["a sign stays in a scenario's lines", "Scenario: Cold\n-40 is the floor", [["Cold", ["-40 is the floor"]]]],
    ["a mark right before a word still goes", "-First\n**Second", [["First", ["First"]], ["Second", ["Second"]]]],
    ["a scenario without steps has no lines", "Scenario: Empty\nScenario: Full\nGiven x", [["Empty", []], ["Full", ["Given x"]]]],
    ["empty text gives nothing", "  \n\n", []],
  ])("%s", (_label, text, expected) => {
    expect(parseAcceptanceCriteria(text).map((item) => [item.label, item.lines])).toEqual(expected);
  });
});

const analysisInput = (overrides: Partial<AnalysisInput> = {}): AnalysisInput => ({
  ...EMPTY_GENERATE_FORM,
  featureName: "User Login",
  module: "Auth",
  userStory: "As a user I sign in.",
  acceptanceCriteria: "- Valid login works\n- Wrong password is rejected",
  testingCategories: ["Functional", "Negative"],
  ...overrides,
});

describe("buildAnalysisPrompt", () => {
  test("fills the template with defaults for absent texts", () => {
    const prompt = buildAnalysisPrompt(analysisInput({ requirementRef: "   ", businessRules: " \n " }));
    const lines = prompt.split("\n");
    expect(lines).toContain("Requirement Reference: Not provided.");
    expect(prompt).toContain("Business Rules (context provided by the requester, if any):\nNone provided.\n");
    expect(prompt).toContain("UI Notes:\nNone provided.\n");
    expect(prompt).toContain(":\n1. Valid login works\n2. Wrong password is rejected\n\nBusiness Rules");
    expect(prompt).toContain("\n\nGenerate detailed test cases ONLY for these categories: Functional, Negative.\n");
    expect(prompt).toContain("allowed category values for this run: Functional, Negative. Every");
    expect(lines).toContain(STANDARD_STEPS_INSTRUCTION);
    expect(prompt).not.toMatch(/\{\{\w+\}\}/);
  });

  test.each([
    ["empty criteria give (none)", { acceptanceCriteria: "" }, ":\n(none)\n\nBusiness Rules"],
    ["gherkin format uses its instruction", { testCaseFormat: "gherkin" as const }, `\n\n${GHERKIN_STEPS_INSTRUCTION}\n\n`],
    ["trimmed texts are sent trimmed", { requirementRef: "  AUTH-7 ", uiNotes: "  dark mode " }, "Requirement Reference: AUTH-7\n"],
    ["user text with placeholders and $ patterns stays as typed", { userStory: "Use {{uiNotes}} and $& here" }, "User Story:\nUse {{uiNotes}} and $& here\n"],
  ])("%s", (_label, overrides, expected) => {
    expect(buildAnalysisPrompt(analysisInput(overrides))).toContain(expected);
  });

  test("a follow-up lists the existing titles right before the category line", () => {
    const prompt = buildAnalysisPrompt(analysisInput({ existingTestCaseTitles: ["Login works", "Login fails"] }));
    expect(prompt).toContain(
      `UI Notes:\nNone provided.\n\n${EXISTING_TEST_CASES_INTRO}\n- Login works\n- Login fails\n\nGenerate detailed test cases ONLY for these categories: Functional, Negative.`,
    );
  });

  test("without existing titles the category line follows UI notes after one empty line", () => {
    expect(buildAnalysisPrompt(analysisInput({ existingTestCaseTitles: [] }))).toContain(
      "UI Notes:\nNone provided.\n\nGenerate detailed test cases ONLY",
    );
  });
});

describe("the other prompt builders", () => {
  const review: AccuracyReviewInput = {
    featureName: "Login",
    userStory: "Story",
    acceptanceCriteria: "AC",
    businessRules: "   ",
    additionalContext: "",
    apiDocumentation: "",
    uiNotes: "Notes",
    testCases: [{ id: "TC-001", title: "T", objective: "O", category: "Functional", preconditions: "P", testData: "D", steps: ["a"], expectedResults: "E" }],
  };

  test("accuracy review sends blanks unchanged and empty texts as None provided.", () => {
    const prompt = buildAccuracyReviewPrompt(review);
    expect(prompt).toContain("Business Rules:\n   \n");
    expect(prompt).toContain("Additional Context:\nNone provided.\n");
    expect(prompt).toContain("UI Notes:\nNotes\n");
    expect(prompt).toContain(`:\n${JSON.stringify(review.testCases, null, 2)}\n\nRespond with JSON only`);
  });

  const bug: BugReportContext = {
    featureName: "Login",
    testCaseTitle: "Login works",
    testCaseObjective: "",
    requirementReference: "",
    steps: [],
    expectedResults: "",
    actualResult: "",
    notes: "",
    environment: "",
    buildVersion: "",
    browserDevice: "",
  };

  test.each([
    [
      "fills defaults for every empty member",
      bug,
      "Feature: Login\n\nTest Case: Login works\nObjective: Not provided.\nRequirement Reference: Not provided.\n\nTest Steps:\nNot provided.\n\nExpected Result:\nNot provided.\n\nWhat Actually Happened (tester's notes):\nNot provided.\n\nAdditional Notes:\nNone.\n\nEnvironment: Not specified.\nBuild Version: Not specified.\nBrowser / Device: Not specified.\n",
    ],
    ["numbers the steps", { ...bug, steps: ["Open", "Click"], notes: "n", environment: "QA" }, "Test Steps:\n1. Open\n2. Click\n\nExpected Result:"],
  ])("bug report: %s", (_label, context, expected) => {
    expect(buildBugReportPrompt(context)).toContain(expected);
  });

  afterEach(() => vi.useRealTimers());

  test("board summary dates today in UTC and orders each card's members", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-04T23:30:00-05:00"));
    const card = { labels: ["x"], dueDate: null, column: "todo", priority: "High", taskType: "Bug", notes: "", title: "Fix it", extra: 1 };
    const prompt = buildKanbanSummaryPrompt({ cards: [card] });
    expect(prompt.split("\n")[0]).toBe("Today's date: 2026-03-05");
    const cards = /<<<CARDS\n([\s\S]*)\nCARDS>>>/.exec(prompt)?.[1] ?? "";
    expect(cards).toBe(
      JSON.stringify([{ title: "Fix it", notes: "", taskType: "Bug", priority: "High", column: "todo", dueDate: null, labels: ["x"] }], null, 2),
    );
  });
});
