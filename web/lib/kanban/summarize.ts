import { KANBAN_SUMMARY_TASK, runModelTask, type KanbanSummary, type KanbanSummaryInput } from "@/lib/providers";
import { PROVIDER_LABELS, type AppSettings } from "@/lib/settings/settings";

export const SUMMARY_FALLBACK = "Failed to summarize the board.";

export function summarizeBoard(input: KanbanSummaryInput, settings: AppSettings, signal?: AbortSignal): Promise<KanbanSummary> {
  return runModelTask(KANBAN_SUMMARY_TASK, input, settings, signal);
}

// Null when the active provider can be asked as it stands.
export function missingKeyText(settings: AppSettings): string | null {
  const provider = settings.activeProvider;
  if (provider === "ollama" || settings[provider].apiKey.trim() !== "") return null;
  return `Add your ${PROVIDER_LABELS[provider]} API key in Settings before summarizing with AI.`;
}
