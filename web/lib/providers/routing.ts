import { getApiBaseUrl } from "@/lib/api-base-url";
import { isDesktopHost } from "@/lib/host/bridge";
import { requestConnectionCheck } from "@/lib/settings/connection-check";
import type { AppSettings, OllamaSettings, ProviderSettings } from "@/lib/settings/settings";
import { AnthropicProvider } from "./anthropic-provider";
import { cancellable, validateAnswer } from "./answer";
import type { ChatProvider } from "./chat-provider";
import { GeminiProvider } from "./gemini-provider";
import { OllamaProvider } from "./ollama-provider";
import { OpenAiProvider } from "./openai-provider";
import type { ModelTask, WebReply } from "./tasks";

export function createServerProvider(name: string, { apiKey, model }: ProviderSettings): ChatProvider | undefined {
  if (name === "anthropic") return new AnthropicProvider(apiKey, model);
  if (name === "openai") return new OpenAiProvider(apiKey, model);
  if (name === "gemini") return new GeminiProvider(apiKey, model);
  return undefined;
}

export function createOllamaProvider({ host, model }: OllamaSettings): OllamaProvider {
  return new OllamaProvider(host, model);
}

function isRecord(value: unknown): value is WebReply {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// In web mode the server holds the vendor calls; its answers pass the same
// validation as the vendors' own.
async function runOnServer<I, A, R>(task: ModelTask<I, A, R>, input: I, settings: AppSettings, signal?: AbortSignal) {
  const provider = settings.activeProvider;
  const chosen = provider === "ollama" ? { apiKey: "", model: "" } : settings[provider];
  const response = await fetch(`${getApiBaseUrl()}${task.webPath}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-api-key": chosen.apiKey },
    body: JSON.stringify({ provider, model: chosen.model, input }),
    signal,
  });
  const text = await response.text();
  let reply: unknown;
  try {
    reply = JSON.parse(text);
  } catch (error) {
    throw new Error(`The server's reply is not valid JSON: ${(error as Error).message}`);
  }
  const body = isRecord(reply) ? reply : {};
  if (!response.ok) {
    const message = body.error;
    throw new Error(typeof message === "string" && message !== "" ? message : task.webFallback);
  }
  return task.result(validateAnswer(task.fromWebReply(body), task.answerSchema));
}

// Every model call picks its transport by one rule: Ollama wherever it is
// active; otherwise the vendor straight from the page on the desktop, or the
// web-mode server in a browser.
export async function runModelTask<I, A, R>(
  task: ModelTask<I, A, R>,
  input: I,
  settings: AppSettings,
  signal?: AbortSignal,
): Promise<R> {
  try {
    return await routeModelTask(task, input, settings, signal);
  } catch (error) {
    // The provider may have gone away since the indicator last looked.
    if (!(error instanceof Error && error.name === "AbortError")) requestConnectionCheck();
    throw error;
  }
}

function routeModelTask<I, A, R>(task: ModelTask<I, A, R>, input: I, settings: AppSettings, signal?: AbortSignal): Promise<R> {
  if (settings.activeProvider === "ollama") return createOllamaProvider(settings.ollama).run(task, input, signal);
  if (isDesktopHost()) {
    const provider = createServerProvider(settings.activeProvider, settings[settings.activeProvider]);
    if (provider) return provider.run(task, input, signal);
  }
  return cancellable(() => runOnServer(task, input, settings, signal), signal);
}
