import type Anthropic from "@anthropic-ai/sdk";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import type { AnswerText } from "./answer";
import { ChatProvider, type ChatRequest } from "./chat-provider";

export class AnthropicProvider extends ChatProvider {
  protected readonly missingAnswerText = "Anthropic response did not contain text content.";
  readonly model: string;
  private readonly apiKey: string;
  private client: Promise<Anthropic> | undefined;

  constructor(apiKey: string, model: string) {
    super();
    this.model = model.trim() || DEFAULT_SETTINGS.anthropic.model;
    this.apiKey = apiKey;
  }

  // The library is the largest part of the code every page would otherwise
  // load and run at start: it loads with the first call.
  // The key is the user's own and the call runs from the page like the other
  // vendors'; the library's retries and time-out stay at their defaults.
  private loadClient(): Promise<Anthropic> {
    this.client ??= import("@anthropic-ai/sdk").then(
      ({ default: Client }) => new Client({ apiKey: this.apiKey, baseURL: vendorUrl("anthropic"), dangerouslyAllowBrowser: true }),
    );
    return this.client;
  }

  protected async complete({ system, user, task, signal }: ChatRequest): Promise<AnswerText> {
    const client = await this.loadClient();
    const message = await client.messages.create(
      {
        model: this.model,
        max_tokens: task.maxTokens,
        system,
        messages: [{ role: "user", content: user }],
        output_config: { format: { type: "json_schema", schema: { ...task.jsonSchema } } },
      },
      { signal },
    );
    const content = Array.isArray(message.content) ? message.content : [];
    const block = content.find((item) => item.type === "text");
    return {
      text: block && block.type === "text" ? block.text : "",
      truncated: message.stop_reason === "max_tokens",
    };
  }
}
