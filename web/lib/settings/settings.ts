import { z } from "zod";

export const AI_PROVIDER_IDS = ["anthropic", "openai", "gemini", "ollama"] as const;
export const aiProviderIdSchema = z.enum(AI_PROVIDER_IDS);
export type AiProviderId = z.infer<typeof aiProviderIdSchema>;

export type CloudProviderId = Exclude<AiProviderId, "ollama">;
export const CLOUD_PROVIDER_IDS: readonly CloudProviderId[] = ["anthropic", "openai", "gemini"];

export const providerSettingsSchema = z.object({
  apiKey: z.string(),
  model: z.string(),
});
export type ProviderSettings = z.infer<typeof providerSettingsSchema>;

export const ollamaSettingsSchema = z.object({
  host: z.string(),
  model: z.string(),
});
export type OllamaSettings = z.infer<typeof ollamaSettingsSchema>;

export const appSettingsSchema = z.object({
  activeProvider: aiProviderIdSchema,
  anthropic: providerSettingsSchema,
  openai: providerSettingsSchema,
  gemini: providerSettingsSchema,
  ollama: ollamaSettingsSchema,
});
export type AppSettings = z.infer<typeof appSettingsSchema>;

export const DEFAULT_SETTINGS: AppSettings = Object.freeze({
  activeProvider: "anthropic",
  anthropic: Object.freeze({ apiKey: "", model: "claude-opus-4-8" }),
  openai: Object.freeze({ apiKey: "", model: "gpt-4o" }),
  gemini: Object.freeze({ apiKey: "", model: "gemini-2.0-flash" }),
  ollama: Object.freeze({ host: "http://127.0.0.1:11434", model: "llama3.1" }),
}) as AppSettings;

export const PROVIDER_LABELS: Readonly<Record<AiProviderId, string>> = {
  anthropic: "Anthropic (Claude)",
  openai: "OpenAI (ChatGPT)",
  gemini: "Google Gemini",
  ollama: "Ollama (local, free)",
};

export const PROVIDER_SHORT_LABELS: Readonly<Record<AiProviderId, string>> = {
  anthropic: "Anthropic",
  openai: "OpenAI",
  gemini: "Gemini",
  ollama: "Ollama",
};

export const jiraSettingsSchema = z.object({
  baseUrl: z.string(),
  email: z.string(),
  apiToken: z.string(),
  defaultProjectKey: z.string(),
});
export type JiraSettings = z.infer<typeof jiraSettingsSchema>;

export const azureSettingsSchema = z.object({
  organization: z.string(),
  project: z.string(),
  personalAccessToken: z.string(),
});
export type AzureSettings = z.infer<typeof azureSettingsSchema>;

export const githubSettingsSchema = z.object({
  owner: z.string(),
  repo: z.string(),
  token: z.string(),
});
export type GithubSettings = z.infer<typeof githubSettingsSchema>;

export const trelloSettingsSchema = z.object({
  apiKey: z.string(),
  token: z.string(),
  boardId: z.string(),
});
export type TrelloSettings = z.infer<typeof trelloSettingsSchema>;

export const EMPTY_JIRA_SETTINGS: JiraSettings = Object.freeze({
  baseUrl: "",
  email: "",
  apiToken: "",
  defaultProjectKey: "",
});
export const EMPTY_AZURE_SETTINGS: AzureSettings = Object.freeze({ organization: "", project: "", personalAccessToken: "" });
export const EMPTY_GITHUB_SETTINGS: GithubSettings = Object.freeze({ owner: "", repo: "", token: "" });
export const EMPTY_TRELLO_SETTINGS: TrelloSettings = Object.freeze({ apiKey: "", token: "", boardId: "" });

export type TrackerId = "jira" | "azure" | "github" | "trello";

// The fields that must all be non-empty before a tracker counts as configured.
export const TRACKER_REQUIRED_FIELDS = {
  jira: ["baseUrl", "email", "apiToken"],
  azure: ["organization", "project", "personalAccessToken"],
  github: ["owner", "repo", "token"],
  trello: ["apiKey", "token", "boardId"],
} as const satisfies {
  jira: readonly (keyof JiraSettings)[];
  azure: readonly (keyof AzureSettings)[];
  github: readonly (keyof GithubSettings)[];
  trello: readonly (keyof TrelloSettings)[];
};

// Credential fields live in the operating system's credential store on the
// desktop; the database rows hold "" in their place.
export const APP_SETTINGS_SECRET_PROVIDERS: readonly CloudProviderId[] = CLOUD_PROVIDER_IDS;
export const TRACKER_SECRET_FIELDS = {
  jira: ["apiToken"],
  azure: ["personalAccessToken"],
  github: ["token"],
  trello: ["apiKey", "token"],
} as const;

function pickText(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A stored record of an older version, or one cut short, must not leave a page
// reading `settings.gemini.model` from undefined: every provider is completed
// from the defaults field by field.
export function completeSettings(value: unknown): AppSettings {
  const source = isRecord(value) ? value : {};
  const provider = aiProviderIdSchema.safeParse(source.activeProvider);
  const cloud = (id: CloudProviderId): ProviderSettings => {
    const entry = isRecord(source[id]) ? (source[id] as Record<string, unknown>) : {};
    return {
      apiKey: pickText(entry.apiKey, DEFAULT_SETTINGS[id].apiKey),
      model: pickText(entry.model, DEFAULT_SETTINGS[id].model),
    };
  };
  const ollama = isRecord(source.ollama) ? source.ollama : {};
  return {
    activeProvider: provider.success ? provider.data : DEFAULT_SETTINGS.activeProvider,
    anthropic: cloud("anthropic"),
    openai: cloud("openai"),
    gemini: cloud("gemini"),
    ollama: {
      host: pickText(ollama.host, DEFAULT_SETTINGS.ollama.host),
      model: pickText(ollama.model, DEFAULT_SETTINGS.ollama.model),
    },
  };
}
