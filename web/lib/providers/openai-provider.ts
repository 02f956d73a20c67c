import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import type { AnswerText } from "./answer";
import { ChatProvider, member, textOf, type ChatRequest } from "./chat-provider";
import { readJsonReply } from "./http-reply";

export class OpenAiProvider extends ChatProvider {
  protected readonly missingAnswerText = "OpenAI response did not contain message content.";
  readonly model: string;

  constructor(
    private readonly apiKey: string,
    model: string,
  ) {
    super();
    this.model = model.trim() || DEFAULT_SETTINGS.openai.model;
  }

  protected async complete({ system, user, task, signal }: ChatRequest): Promise<AnswerText> {
    const response = await fetch(`${vendorUrl("openai")}/v1/chat/completions`, {
      method: "POST",
      headers: { Authorization: `Bearer ${this.apiKey}`, "Content-Type": "application/json" },
      body: JSON.stringify({
        model: this.model,
        messages: [
          { role: "system", content: system },
          { role: "user", content: user },
        ],
        response_format: {
          type: "json_schema",
          json_schema: { name: task.schemaName, schema: task.jsonSchema, strict: true },
        },
      }),
      signal,
    });
    if (!response.ok) {
      throw new Error(`OpenAI request failed (${response.status}): ${await response.text()}`);
    }
    const reply = await readJsonReply(response, "OpenAI");
    const choice = member(member(reply, "choices"), 0);
    return {
      text: textOf(member(member(choice, "message"), "content")),
      truncated: member(choice, "finish_reason") === "length",
    };
  }
}
