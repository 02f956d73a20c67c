import type { z } from "zod";
import {
  buildAccuracyReviewPrompt,
  buildAnalysisPrompt,
  buildBugReportPrompt,
  buildKanbanSummaryPrompt,
  ACCURACY_REVIEW_SYSTEM_PROMPT,
  BUG_REPORT_SYSTEM_PROMPT,
  KANBAN_SUMMARY_SYSTEM_PROMPT,
  QA_ANALYSIS_SYSTEM_PROMPT,
} from "./prompts";
import {
  ACCURACY_REVIEW_JSON_SCHEMA,
  BUG_REPORT_JSON_SCHEMA,
  KANBAN_SUMMARY_JSON_SCHEMA,
  QA_ANALYSIS_JSON_SCHEMA,
  accuracyReviewSchema,
  bugReportDraftSchema,
  kanbanSummarySchema,
  qaAnalysisSchema,
  type AccuracyIssue,
  type BugReportDraft,
  type JsonSchema,
  type KanbanSummary,
  type QaAnalysis,
} from "./schemas";
import type { AccuracyReviewInput, AnalysisInput, BugReportContext, KanbanSummaryInput } from "./types";

// Everything one model task needs, whichever transport carries it.
export type WebReply = Record<string, unknown>;

export interface ModelTask<Input, Answer, Result> {
  systemPrompt: string;
  buildPrompt(input: Input): string;
  jsonSchema: JsonSchema;
  answerSchema: z.ZodType<Answer>;
  // From the validated answer to what the caller gets.
  result(answer: Answer): Result;
  schemaName: string;
  maxTokens: number;
  webPath: string;
  // The part of a web-mode reply that has the shape of the model's answer.
  fromWebReply(reply: WebReply): unknown;
  webFallback: string;
}

export const ANALYSIS_TASK: ModelTask<AnalysisInput, QaAnalysis, QaAnalysis> = {
  systemPrompt: QA_ANALYSIS_SYSTEM_PROMPT,
  buildPrompt: buildAnalysisPrompt,
  jsonSchema: QA_ANALYSIS_JSON_SCHEMA,
  answerSchema: qaAnalysisSchema,
  result: (answer) => answer,
  schemaName: "qa_analysis",
  maxTokens: 8192,
  webPath: "/api/generate",
  fromWebReply: (reply) => reply,
  webFallback: "Failed to generate test cases.",
};

export const ACCURACY_REVIEW_TASK: ModelTask<AccuracyReviewInput, { issues: AccuracyIssue[] }, AccuracyIssue[]> = {
  systemPrompt: ACCURACY_REVIEW_SYSTEM_PROMPT,
  buildPrompt: buildAccuracyReviewPrompt,
  jsonSchema: ACCURACY_REVIEW_JSON_SCHEMA,
  answerSchema: accuracyReviewSchema,
  result: (answer) => answer.issues,
  schemaName: "accuracy_review",
  maxTokens: 4096,
  webPath: "/api/review-accuracy",
  fromWebReply: (reply) => ({ issues: reply.issues }),
  webFallback: "Failed to review test case accuracy.",
};

export const BUG_REPORT_TASK: ModelTask<BugReportContext, BugReportDraft, BugReportDraft> = {
  systemPrompt: BUG_REPORT_SYSTEM_PROMPT,
  buildPrompt: buildBugReportPrompt,
  jsonSchema: BUG_REPORT_JSON_SCHEMA,
  answerSchema: bugReportDraftSchema,
  result: (answer) => answer,
  schemaName: "bug_report",
  maxTokens: 2048,
  webPath: "/api/draft-bug-report",
  fromWebReply: (reply) => reply.draft,
  webFallback: "Failed to draft bug report.",
};

export const KANBAN_SUMMARY_TASK: ModelTask<KanbanSummaryInput, KanbanSummary, KanbanSummary> = {
  systemPrompt: KANBAN_SUMMARY_SYSTEM_PROMPT,
  buildPrompt: buildKanbanSummaryPrompt,
  jsonSchema: KANBAN_SUMMARY_JSON_SCHEMA,
  answerSchema: kanbanSummarySchema,
  result: (answer) => answer,
  schemaName: "kanban_summary",
  maxTokens: 1024,
  webPath: "/api/summarize-kanban",
  fromWebReply: (reply) => reply.summary,
  webFallback: "Failed to summarize the board.",
};
