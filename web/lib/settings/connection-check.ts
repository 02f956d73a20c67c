import { checkCloudConnection, checkOllamaConnection } from "./model-detection";
import type { AiProviderId, AppSettings } from "./settings";

export type ConnectionState = "connected" | "disconnected" | "checking" | "unconfigured";

export const CONNECTION_LABELS: Readonly<Record<ConnectionState, string>> = {
  connected: "Connected",
  disconnected: "Not connected",
  checking: "Checking...",
  unconfigured: "Not configured",
};

// A key, or for Ollama a host.
export function isProviderConfigured(settings: AppSettings, provider: AiProviderId): boolean {
  return provider === "ollama" ? settings.ollama.host !== "" : settings[provider].apiKey !== "";
}

// What the active provider answers; "unconfigured" without sending anything.
export async function checkActiveProvider(settings: AppSettings): Promise<Exclude<ConnectionState, "checking">> {
  const provider = settings.activeProvider;
  if (!isProviderConfigured(settings, provider)) return "unconfigured";
  const ok =
    provider === "ollama"
      ? await checkOllamaConnection(settings.ollama.host)
      : await checkCloudConnection(provider, settings[provider].apiKey);
  return ok ? "connected" : "disconnected";
}

// A model call that failed says the indicator's last reading may be stale:
// whoever shows the indicator checks again at once.
const recheckListeners = new Set<() => void>();

export function requestConnectionCheck(): void {
  for (const listener of recheckListeners) listener();
}

export function onConnectionCheckRequest(listener: () => void): () => void {
  recheckListeners.add(listener);
  return () => {
    recheckListeners.delete(listener);
  };
}
