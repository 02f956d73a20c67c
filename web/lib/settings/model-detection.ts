import { getApiBaseUrl } from "@/lib/api-base-url";
import { isDesktopHost } from "@/lib/host/bridge";
import { ollamaGet } from "@/lib/host/ollama";
import { vendorUrl } from "@/lib/vendor-urls";
import { PROVIDER_SHORT_LABELS, type CloudProviderId } from "./settings";

export const CHECK_TIMEOUT_MS = 5000;
export const DETECT_TIMEOUT_MS = 8000;
export const OLLAMA_DETECT_TIMEOUT_MS = 5000;

export interface ModelListRequest {
  url: string;
  headers: Record<string, string>;
}

// The vendors' own model-list endpoints, asked by the page itself on the desktop.
// Gemini's key goes in its header rather than the query, so it never sits in a URL.
export function modelListRequest(provider: CloudProviderId, apiKey: string): ModelListRequest {
  switch (provider) {
    case "anthropic":
      return {
        url: `${vendorUrl("anthropic")}/v1/models`,
        headers: { "x-api-key": apiKey, "anthropic-version": "2023-06-01" },
      };
    case "openai":
      return { url: `${vendorUrl("openai")}/v1/models`, headers: { Authorization: `Bearer ${apiKey}` } };
    case "gemini":
      return { url: `${vendorUrl("gemini")}/v1beta/models`, headers: { "x-goog-api-key": apiKey } };
  }
}

const OPENAI_PREFIXES = ["gpt-", "o1", "o3", "o4", "chatgpt"];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function listOf(reply: unknown, key: string): unknown[] {
  const value = isRecord(reply) ? reply[key] : undefined;
  return Array.isArray(value) ? value : [];
}

function textField(entry: unknown, key: string): string | null {
  const value = isRecord(entry) ? entry[key] : undefined;
  return typeof value === "string" && value !== "" ? value : null;
}

function byCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

// Entries that are not objects or lack a text name are skipped, not fatal.
export function parseModelList(provider: CloudProviderId, reply: unknown): string[] {
  switch (provider) {
    case "anthropic":
      return listOf(reply, "data").flatMap((entry) => textField(entry, "id") ?? []);
    case "openai":
      return listOf(reply, "data")
        .flatMap((entry) => textField(entry, "id") ?? [])
        .filter((id) => OPENAI_PREFIXES.some((prefix) => id.startsWith(prefix)))
        .sort(byCodeUnits);
    case "gemini":
      return listOf(reply, "models")
        .filter((entry) => {
          const methods = isRecord(entry) ? entry.supportedGenerationMethods : undefined;
          return Array.isArray(methods) && methods.includes("generateContent");
        })
        .flatMap((entry) => textField(entry, "name") ?? [])
        .map((name) => name.replace(/^models\//, ""))
        .sort(byCodeUnits);
  }
}

export function parseOllamaModels(reply: unknown): string[] {
  return listOf(reply, "models").flatMap((entry) => textField(entry, "name") ?? []);
}

async function readJson(response: Response, what: string): Promise<unknown> {
  const text = await response.text();
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new Error(`${what} sent a reply that is not JSON.`);
  }
}

function webPost(path: string, provider: CloudProviderId, apiKey: string, timeoutMs: number): Promise<Response> {
  return fetch(`${getApiBaseUrl()}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-api-key": apiKey },
    body: JSON.stringify({ provider }),
    signal: AbortSignal.timeout(timeoutMs),
  });
}

export function ollamaTagsUrl(host: string): string {
  return `${host.replace(/\/$/, "")}/api/tags`;
}

// Never throws: any failure means not connected.
export async function checkCloudConnection(provider: CloudProviderId, apiKey: string): Promise<boolean> {
  try {
    if (isDesktopHost()) {
      const { url, headers } = modelListRequest(provider, apiKey);
      const response = await fetch(url, { headers, signal: AbortSignal.timeout(CHECK_TIMEOUT_MS) });
      return response.ok;
    }
    const response = await webPost("/api/provider-status", provider, apiKey, CHECK_TIMEOUT_MS);
    if (!response.ok) return false;
    const reply = (await response.json()) as unknown;
    return isRecord(reply) && reply.connected === true;
  } catch {
    return false;
  }
}

export async function checkOllamaConnection(host: string): Promise<boolean> {
  try {
    return (await ollamaGet(ollamaTagsUrl(host))).ok;
  } catch {
    return false;
  }
}

// The engine's own words for a request that got no answer ("Load failed")
// tell the user nothing: say who could not be reached.
function unreachedText(provider: CloudProviderId, error: unknown): string {
  const label = PROVIDER_SHORT_LABELS[provider];
  if (error instanceof Error && error.name === "TimeoutError") {
    return `${label} didn't answer within ${DETECT_TIMEOUT_MS / 1000} seconds. Check your internet connection.`;
  }
  return `Couldn't reach ${label}. Check your internet connection.`;
}

export async function detectCloudModels(provider: CloudProviderId, apiKey: string): Promise<string[]> {
  if (apiKey === "") return [];
  if (isDesktopHost()) {
    const { url, headers } = modelListRequest(provider, apiKey);
    const response = await fetch(url, { headers, signal: AbortSignal.timeout(DETECT_TIMEOUT_MS) }).catch((error: unknown) => {
      throw new Error(unreachedText(provider, error));
    });
    if (!response.ok) throw new Error(`${PROVIDER_SHORT_LABELS[provider]} responded with ${response.status}`);
    return parseModelList(provider, await readJson(response, PROVIDER_SHORT_LABELS[provider]));
  }
  const response = await webPost("/api/models", provider, apiKey, DETECT_TIMEOUT_MS);
  const reply = await readJson(response, "The server").catch((error: unknown) => {
    if (response.ok) throw error;
    return null;
  });
  if (!response.ok) {
    const message = isRecord(reply) && typeof reply.error === "string" && reply.error !== "" ? reply.error : null;
    throw new Error(message ?? `Request failed with ${response.status}`);
  }
  return listOf(reply, "models").filter((model): model is string => typeof model === "string" && model !== "");
}

export async function detectOllamaModels(host: string): Promise<string[]> {
  const response = await ollamaGet(ollamaTagsUrl(host), OLLAMA_DETECT_TIMEOUT_MS);
  if (!response.ok) throw new Error(`Ollama responded with ${response.status}`);
  return parseOllamaModels(await readJson(response, "Ollama"));
}

// Ollama treats a name without a tag as the ":latest" tag of that name.
function withTag(name: string): string {
  return name.includes(":") ? name : `${name}:latest`;
}

export function isSameOllamaModel(a: string, b: string): boolean {
  return withTag(a) === withTag(b);
}

export function includesOllamaModel(models: readonly string[], model: string): boolean {
  return models.some((candidate) => isSameOllamaModel(candidate, model));
}

export interface OllamaRecommendation {
  model: string;
  reason: string;
}

export function recommendOllamaModel(memoryGb: number | undefined, cores: number | undefined): OllamaRecommendation {
  if (memoryGb === undefined || !Number.isFinite(memoryGb)) {
    return {
      model: "llama3.1:8b",
      reason:
        isDesktopHost()
          ? "Couldn't detect your hardware. This is a safe general-purpose default."
          : "Couldn't detect your hardware (only supported in Chromium browsers). This is a safe general-purpose default.",
    };
  }
  const count = cores ?? 0;
  if (memoryGb <= 2) {
    return { model: "gemma2:2b", reason: `Your browser reports ~${memoryGb}GB RAM. A small model will run far more comfortably.` };
  }
  if (memoryGb <= 4) {
    return { model: "phi3:mini", reason: `Your browser reports ~${memoryGb}GB RAM. A compact model is a safer fit.` };
  }
  if (memoryGb >= 8 && count >= 12) {
    return {
      model: "qwen2.5:14b",
      reason: `Your browser reports ${memoryGb}GB+ RAM and ${count} CPU cores. Likely enough headroom for a larger model.`,
    };
  }
  return { model: "llama3.1:8b", reason: `Your browser reports ~${memoryGb}GB RAM. A solid mid-size model for typical hardware.` };
}
