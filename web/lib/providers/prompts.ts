import {
  ACCURACY_REVIEW_USER_TEMPLATE,
  BUG_REPORT_USER_TEMPLATE,
  EXISTING_TEST_CASES_INTRO,
  GHERKIN_STEPS_INSTRUCTION,
  KANBAN_SUMMARY_USER_TEMPLATE,
  QA_ANALYSIS_USER_TEMPLATE,
  STANDARD_STEPS_INSTRUCTION,
} from "./prompt-texts";
import type { AccuracyReviewInput, AnalysisInput, BugReportContext, KanbanSummaryInput } from "./types";

export * from "./prompt-texts";

// One pass with a replacer function: text brought in by a value is never
// scanned again, and "$&" or "$1" in user text stays as typed.
export function fillTemplate(template: string, values: Readonly<Record<string, string>>): string {
  return template.replace(/\{\{(\w+)\}\}/g, (placeholder, name: string) =>
    Object.hasOwn(values, name) ? values[name] : placeholder,
  );
}

export interface AcceptanceCriterionItem {
  label: string;
  lines: string[];
}

const SCENARIO_LINE = /^scenario:\s*\S/i;
// A run of "-" or "*" right before a digit or a dot is a sign or a pattern
// ("-5 °C", "*.tmp"), not a list mark.
const LIST_MARKS = /^[-*]+(?![-*\d.])[ \t]*/;

const stripListMarks = (line: string) => line.replace(LIST_MARKS, "");

export function parseAcceptanceCriteria(text: string): AcceptanceCriterionItem[] {
  const lines = text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
  if (!lines.some((line) => SCENARIO_LINE.test(line))) {
    return lines
      .map(stripListMarks)
      .filter((label) => label !== "")
      .map((label) => ({ label, lines: [label] }));
  }
  const items: AcceptanceCriterionItem[] = [];
  let open: AcceptanceCriterionItem | undefined;
  for (const line of lines) {
    if (SCENARIO_LINE.test(line)) {
      open = { label: line.slice(line.indexOf(":") + 1).trim(), lines: [] };
      items.push(open);
      continue;
    }
    if (!open) continue;
    const step = stripListMarks(line);
    if (step !== "") open.lines.push(step);
  }
  return items;
}

const trimmedOr = (value: string | undefined, fallback: string) => {
  const trimmed = (value ?? "").trim();
  return trimmed === "" ? fallback : trimmed;
};
const nonEmptyOr = (value: string | undefined, fallback: string) => (value ? value : fallback);

export function buildAnalysisPrompt(input: AnalysisInput): string {
  const items = parseAcceptanceCriteria(input.acceptanceCriteria ?? "");
  const checklist = items.length
    ? items.map((item, index) => `${index + 1}. ${item.label}`).join("\n")
    : "(none)";
  const titles = input.existingTestCaseTitles ?? [];
  const existing = titles.length
    ? `${EXISTING_TEST_CASES_INTRO}\n${titles.map((title) => `- ${title}`).join("\n")}\n\n`
    : "";
  return fillTemplate(QA_ANALYSIS_USER_TEMPLATE, {
    featureName: input.featureName,
    module: input.module,
    requirementRef: trimmedOr(input.requirementRef, "Not provided."),
    userStory: input.userStory,
    acceptanceCriteria: input.acceptanceCriteria,
    acceptanceCriteriaChecklist: checklist,
    businessRules: trimmedOr(input.businessRules, "None provided."),
    additionalContext: trimmedOr(input.additionalContext, "None provided."),
    apiDocumentation: trimmedOr(input.apiDocumentation, "None provided."),
    uiNotes: trimmedOr(input.uiNotes, "None provided."),
    testingCategories: input.testingCategories.join(", "),
    stepsFormatInstruction: input.testCaseFormat === "gherkin" ? GHERKIN_STEPS_INSTRUCTION : STANDARD_STEPS_INSTRUCTION,
    existingTestCasesSection: existing,
  });
}

export function buildAccuracyReviewPrompt(input: AccuracyReviewInput): string {
  return fillTemplate(ACCURACY_REVIEW_USER_TEMPLATE, {
    featureName: input.featureName,
    userStory: input.userStory,
    acceptanceCriteria: input.acceptanceCriteria,
    businessRules: nonEmptyOr(input.businessRules, "None provided."),
    additionalContext: nonEmptyOr(input.additionalContext, "None provided."),
    apiDocumentation: nonEmptyOr(input.apiDocumentation, "None provided."),
    uiNotes: nonEmptyOr(input.uiNotes, "None provided."),
    testCases: JSON.stringify(input.testCases, null, 2),
  });
}

export function buildBugReportPrompt(context: BugReportContext): string {
  const steps = context.steps.length
    ? context.steps.map((step, index) => `${index + 1}. ${step}`).join("\n")
    : "Not provided.";
  return fillTemplate(BUG_REPORT_USER_TEMPLATE, {
    featureName: context.featureName,
    testCaseTitle: context.testCaseTitle,
    testCaseObjective: nonEmptyOr(context.testCaseObjective, "Not provided."),
    requirementReference: nonEmptyOr(context.requirementReference, "Not provided."),
    steps,
    expectedResults: nonEmptyOr(context.expectedResults, "Not provided."),
    actualResult: nonEmptyOr(context.actualResult, "Not provided."),
    notes: nonEmptyOr(context.notes, "None."),
    environment: nonEmptyOr(context.environment, "Not specified."),
    buildVersion: nonEmptyOr(context.buildVersion, "Not specified."),
    browserDevice: nonEmptyOr(context.browserDevice, "Not specified."),
  });
}

export function buildKanbanSummaryPrompt(input: KanbanSummaryInput): string {
  // Rebuilt member by member so the model always sees the same order and
  // nothing else a card record may carry.
  const cards = input.cards.map((card) => ({
    title: card.title,
    notes: card.notes,
    taskType: card.taskType,
    priority: card.priority,
    column: card.column,
    dueDate: card.dueDate,
    labels: card.labels,
  }));
  return fillTemplate(KANBAN_SUMMARY_USER_TEMPLATE, {
    today: new Date().toISOString().slice(0, 10),
    cards: JSON.stringify(cards, null, 2),
  });
}
