import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { vendorUrl } from "@/lib/vendor-urls";
import type { AnswerText } from "./answer";
import { ChatProvider, member, textOf, type ChatRequest } from "./chat-provider";
import { readJsonReply } from "./http-reply";

// Gemini takes an OpenAPI-style subset: upper-case type names and no
// additionalProperties. Enum values and required lists stay as they are.
export function toGeminiSchema(schema: unknown): unknown {
  if (Array.isArray(schema)) return schema.map(toGeminiSchema);
  if (schema === null || typeof schema !== "object") return schema;
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(schema)) {
    if (key === "additionalProperties") continue;
    out[key] = key === "type" && typeof value === "string" ? value.toUpperCase() : toGeminiSchema(value);
  }
  return out;
}

export class GeminiProvider extends ChatProvider {
  protected readonly missingAnswerText = "Gemini response did not contain content.";
  readonly model: string;

  constructor(
    private readonly apiKey: string,
    model: string,
  ) {
    super();
    this.model = model.trim() || DEFAULT_SETTINGS.gemini.model;
  }

  protected async complete({ system, user, task, signal }: ChatRequest): Promise<AnswerText> {
    // The key travels in a header, not the query, so it stays out of logged
    // URLs; the model is encoded so it cannot change the path.
    const url = `${vendorUrl("gemini")}/v1beta/models/${encodeURIComponent(this.model)}:generateContent`;
    const response = await fetch(url, {
      method: "POST",
      headers: { "Content-Type": "application/json", "x-goog-api-key": this.apiKey },
      body: JSON.stringify({
        systemInstruction: { parts: [{ text: system }] },
        contents: [{ role: "user", parts: [{ text: user }] }],
        generationConfig: { responseMimeType: "application/json", responseSchema: toGeminiSchema(task.jsonSchema) },
      }),
      signal,
    });
    if (!response.ok) {
      throw new Error(`Gemini request failed (${response.status}): ${await response.text()}`);
    }
    const reply = await readJsonReply(response, "Gemini");
    const candidate = member(member(reply, "candidates"), 0);
    return {
      text: textOf(member(member(member(member(candidate, "content"), "parts"), 0), "text")),
      truncated: member(candidate, "finishReason") === "MAX_TOKENS",
    };
  }
}
