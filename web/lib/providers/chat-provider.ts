import { cancellable, parseAnswer, type AnswerText } from "./answer";
import type { AccuracyIssue, BugReportDraft, KanbanSummary, QaAnalysis } from "./schemas";
import {
  ACCURACY_REVIEW_TASK,
  ANALYSIS_TASK,
  BUG_REPORT_TASK,
  KANBAN_SUMMARY_TASK,
  type ModelTask,
} from "./tasks";
import type { AccuracyReviewInput, AiProvider, AnalysisInput, BugReportContext, KanbanSummaryInput } from "./types";

export interface ChatRequest {
  system: string;
  user: string;
  task: ModelTask<unknown, unknown, unknown>;
  signal?: AbortSignal;
}

// The steps every provider shares: build the prompts, send one request, take
// the answer text, parse it and validate it. Subclasses only carry the request.
export abstract class ChatProvider implements AiProvider {
  protected abstract readonly missingAnswerText: string;

  // Resolves to the answer text, empty when the reply held none.
  protected abstract complete(request: ChatRequest): Promise<AnswerText>;

  run<I, A, R>(task: ModelTask<I, A, R>, input: I, signal?: AbortSignal): Promise<R> {
    return cancellable(async () => {
      const request = {
        system: task.systemPrompt,
        user: task.buildPrompt(input),
        task: task as ModelTask<unknown, unknown, unknown>,
        signal,
      };
      const answer = await this.complete(request);
      if (!answer.text) throw new Error(this.missingAnswerText);
      return task.result(parseAnswer(answer, task.answerSchema));
    }, signal);
  }

  generateAnalysis(input: AnalysisInput, signal?: AbortSignal): Promise<QaAnalysis> {
    return this.run(ANALYSIS_TASK, input, signal);
  }

  reviewTestCaseAccuracy(input: AccuracyReviewInput, signal?: AbortSignal): Promise<AccuracyIssue[]> {
    return this.run(ACCURACY_REVIEW_TASK, input, signal);
  }

  draftBugReport(input: BugReportContext, signal?: AbortSignal): Promise<BugReportDraft> {
    return this.run(BUG_REPORT_TASK, input, signal);
  }

  summarizeKanban(input: KanbanSummaryInput, signal?: AbortSignal): Promise<KanbanSummary> {
    return this.run(KANBAN_SUMMARY_TASK, input, signal);
  }
}

export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

// Reply bodies are walked without trusting their shape.
export function member(value: unknown, key: string | number): unknown {
  if (value === null || typeof value !== "object") return undefined;
  return (value as Record<string | number, unknown>)[key];
}
