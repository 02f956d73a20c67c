import { SparklesIcon } from "lucide-react";
import { activityMessages } from "@/lib/activity/messages";
import { formatDuration } from "@/lib/format";
import type { GenerateForm, TestSuite } from "@/lib/generation/types";
import type { QaAnalysis } from "@/lib/providers/schemas";
import type { AppSettings } from "@/lib/settings/settings";
import { generateSessionStore, type GenerateSessionStore } from "@/lib/stores/generate-session-store";
import { toast } from "@/lib/toast";
import { GENERATE_PATH, normalizePath } from "./constants";

export const CANCELLED_MESSAGE = "Generation cancelled.";
export const FAILED_MESSAGE = "Failed to generate test cases.";

// Everything a run needs from outside. The run outlives the page that started
// it, so these must be module-level stores and the router, never page state.
export interface GenerationDeps {
  runAnalysis(form: GenerateForm, settings: AppSettings, signal: AbortSignal): Promise<QaAnalysis>;
  saveTestSuite(suite: TestSuite): void;
  logActivity(message: string, suiteId?: string): void;
  navigate(href: string): void;
  currentPath(): string;
  store?: GenerateSessionStore;
  now?: () => number;
  newId?: () => string;
}

// Null when the active provider can run; else the text that tells the user what to do.
export function missingKeyMessage(settings: AppSettings): string | null {
  const provider = settings.activeProvider;
  if (provider === "ollama") return null;
  return settings[provider].apiKey.trim() === "" ? `Add your ${provider} API key in Settings first.` : null;
}

export function buildGeneratedSuite(
  form: GenerateForm,
  settings: AppSettings,
  analysis: QaAnalysis,
  { id, createdAt, durationMs }: { id: string; createdAt: string; durationMs: number },
): TestSuite {
  const provider = settings.activeProvider;
  return {
    id,
    featureName: form.featureName,
    module: form.module,
    provider,
    model: settings[provider].model,
    createdAt,
    input: form,
    testCases: analysis.testCases,
    analysis: {
      summary: analysis.summary,
      businessRules: analysis.businessRules,
      gaps: analysis.gaps,
      risks: analysis.risks,
      scenarios: analysis.scenarios,
      traceability: analysis.traceability,
    },
    generationDurationMs: durationMs,
  };
}

type Outcome = { kind: "aborted" } | { kind: "done"; analysis: QaAnalysis } | { kind: "failed"; error: unknown };

// Settles with whichever comes first: the workflow or the user's cancel. A
// request that cannot be stopped (the host's local-model call) keeps running,
// and whatever it brings later is dropped here.
function settleOrAbort(work: Promise<QaAnalysis>, signal: AbortSignal): Promise<Outcome> {
  if (signal.aborted) return Promise.resolve({ kind: "aborted" });
  return new Promise((resolve) => {
    const onAbort = () => resolve({ kind: "aborted" });
    signal.addEventListener("abort", onAbort, { once: true });
    work.then(
      (analysis) => resolve({ kind: "done", analysis }),
      (error: unknown) => resolve({ kind: "failed", error }),
    );
    const detach = () => signal.removeEventListener("abort", onAbort);
    work.then(detach, detach);
  });
}

function isAbortError(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "AbortError";
}

function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message.trim() === "" ? FAILED_MESSAGE : message;
}

const aiToast = { icon: <SparklesIcon className="size-4 text-(--toast-ai)" />, className: "toast-ai" };

// One background generation, from start to the session's end. The form is the
// one submitted: edits made while it runs do not reach it.
export async function runGeneration(form: GenerateForm, settings: AppSettings, deps: GenerationDeps): Promise<void> {
  const store = deps.store ?? generateSessionStore;
  const now = deps.now ?? Date.now;
  const started = now();
  const signal = store.startGenerating();
  try {
    let outcome: Outcome;
    try {
      outcome = await settleOrAbort(deps.runAnalysis(form, settings, signal), signal);
    } catch (error) {
      outcome = { kind: "failed", error };
    }
    if (outcome.kind === "aborted" || (outcome.kind === "failed" && (signal.aborted || isAbortError(outcome.error)))) {
      toast(CANCELLED_MESSAGE);
      return;
    }
    if (outcome.kind === "failed") {
      toast.error(errorText(outcome.error));
      return;
    }
    const finished = now();
    const suite = buildGeneratedSuite(form, settings, outcome.analysis, {
      id: (deps.newId ?? (() => crypto.randomUUID()))(),
      createdAt: new Date(finished).toISOString(),
      durationMs: finished - started,
    });
    deps.saveTestSuite(suite);
    deps.logActivity(activityMessages.suiteGenerated(suite.featureName), suite.id);
    const duration = formatDuration(suite.generationDurationMs ?? 0);
    const count = suite.testCases.length;
    const href = `/results?id=${encodeURIComponent(suite.id)}`;
    if (normalizePath(deps.currentPath()) === GENERATE_PATH) {
      toast("AI Analysis Complete", { ...aiToast, description: `Generated ${count} test cases in ${duration}.` });
      deps.navigate(href);
    } else {
      toast("AI Analysis Complete", {
        ...aiToast,
        description: `Generated ${count} test cases for "${suite.featureName}" in ${duration}.`,
        action: { label: "View Results", onClick: () => deps.navigate(href) },
      });
    }
  } finally {
    store.stopGenerating();
  }
}
