import type { GenerateForm } from "@/lib/generation/types";
import type { AccuracyIssue, BugReportDraft, KanbanSummary, QaAnalysis } from "./schemas";

export interface AnalysisInput extends GenerateForm {
  // Titles of the cases that already exist; only follow-up requests set it.
  existingTestCaseTitles?: string[];
}

export interface AccuracyReviewTestCase {
  id: string;
  title: string;
  objective: string;
  category: string;
  preconditions: string;
  testData: string;
  steps: string[];
  expectedResults: string;
}

export interface AccuracyReviewInput {
  featureName: string;
  userStory: string;
  acceptanceCriteria: string;
  businessRules: string;
  additionalContext: string;
  apiDocumentation: string;
  uiNotes: string;
  testCases: AccuracyReviewTestCase[];
}

export interface BugReportContext {
  featureName: string;
  testCaseTitle: string;
  testCaseObjective: string;
  requirementReference: string;
  steps: string[];
  expectedResults: string;
  actualResult: string;
  notes: string;
  environment: string;
  buildVersion: string;
  browserDevice: string;
}

export interface KanbanSummaryCard {
  title: string;
  notes: string;
  taskType: string;
  priority: string;
  column: string;
  dueDate: string | null;
  labels: string[];
}

export interface KanbanSummaryInput {
  cards: KanbanSummaryCard[];
}

export interface AiProvider {
  generateAnalysis(input: AnalysisInput, signal?: AbortSignal): Promise<QaAnalysis>;
  reviewTestCaseAccuracy(input: AccuracyReviewInput, signal?: AbortSignal): Promise<AccuracyIssue[]>;
  draftBugReport(input: BugReportContext, signal?: AbortSignal): Promise<BugReportDraft>;
  summarizeKanban(input: KanbanSummaryInput, signal?: AbortSignal): Promise<KanbanSummary>;
}
