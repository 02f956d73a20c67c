import { ollamaPost } from "@/lib/host/ollama";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import type { AnswerText } from "./answer";
import { ChatProvider, member, textOf, type ChatRequest } from "./chat-provider";
import { readJsonReply } from "./http-reply";

export function ollamaErrorMessage(status: number, text: string, model: string): string {
  if (status === 404 && text.includes("not found")) {
    return `Ollama model "${model}" isn't installed. Run "ollama pull ${model}" in a terminal, or pick a different model in Settings.`;
  }
  return `Ollama request failed (${status}): ${text}`;
}

// Only one trailing slash goes: the address is otherwise used as typed.
export function ollamaHost(setting: string): string {
  const host = setting.trim() || DEFAULT_SETTINGS.ollama.host;
  return host.endsWith("/") ? host.slice(0, -1) : host;
}

export class OllamaProvider extends ChatProvider {
  protected readonly missingAnswerText = "Ollama response did not contain message content.";
  readonly host: string;
  readonly model: string;

  constructor(host: string, model: string) {
    super();
    this.host = ollamaHost(host);
    this.model = model.trim() || DEFAULT_SETTINGS.ollama.model;
  }

  protected async complete({ system, user, task, signal }: ChatRequest): Promise<AnswerText> {
    const body = JSON.stringify({
      model: this.model,
      stream: false,
      messages: [
        { role: "system", content: system },
        { role: "user", content: user },
      ],
      format: task.jsonSchema,
      options: { num_ctx: 8192 },
    });
    const response = await ollamaPost(`${this.host}/api/chat`, body, signal);
    if (!response.ok) {
      throw new Error(ollamaErrorMessage(response.status, await response.text(), this.model));
    }
    const reply = await readJsonReply(response, "Ollama");
    return {
      text: textOf(member(member(reply, "message"), "content")),
      truncated: member(reply, "done_reason") === "length",
    };
  }
}
