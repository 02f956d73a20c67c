"use client";

import { RefreshCwIcon } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ConnectionIndicator } from "@/components/shell/connection-indicator";
import { NativeSelect } from "@/components/ui/native-select";
import { Field } from "@/components/ui/field";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { errorMessage } from "@/lib/error-message";
import { isDesktopHost } from "@/lib/host/bridge";
import {
  detectCloudModels,
  detectOllamaModels,
  includesOllamaModel,
  isSameOllamaModel,
  recommendOllamaModel,
  type OllamaRecommendation,
} from "@/lib/settings/model-detection";
import { AI_PROVIDER_IDS, PROVIDER_LABELS, type AiProviderId, type AppSettings, type CloudProviderId } from "@/lib/settings/settings";
import { useSettings } from "@/lib/settings/use-settings";
import { useMounted } from "@/lib/use-mounted";
import { SettingsCard } from "./settings-card";

// Where the key really is: on the desktop in the system's credential store;
// in web mode the settings record, key included, is saved by the server.
export const KEY_STORAGE_NOTE_DESKTOP = "Your API key is kept in this computer's credential store, never in the workspace database.";
export const KEY_STORAGE_NOTE_WEB = "Your API key is saved with your workspace settings on the server, not in this browser.";

interface Detection {
  models: string[];
  detecting: boolean;
  error: string | null;
}

const IDLE: Detection = { models: [], detecting: false, error: null };

// Keeps only the answer of the newest run, so a slow old detection never
// replaces the list of a newer one.
function useDetection() {
  const [detection, setDetection] = useState<Detection>(IDLE);
  const latest = useRef(0);
  const run = useCallback(async (detect: () => Promise<string[]>, fallback: string): Promise<string[] | null> => {
    const mine = ++latest.current;
    setDetection((previous) => ({ ...previous, detecting: true, error: null }));
    try {
      const models = await detect();
      if (mine !== latest.current) return null;
      setDetection({ models, detecting: false, error: null });
      return models;
    } catch (error) {
      if (mine !== latest.current) return null;
      setDetection({ models: [], detecting: false, error: errorMessage(error, fallback) });
      return null;
    }
  }, []);
  const clear = useCallback(() => {
    latest.current++;
    setDetection(IDLE);
  }, []);
  return { detection, run, clear };
}

function DetectButton({ detecting, disabled, onClick }: { detecting: boolean; disabled: boolean; onClick: () => void }) {
  return (
    <Button variant="ghost" size="sm" className="h-7 px-2 text-xs" disabled={disabled} onClick={onClick}>
      <RefreshCwIcon className={detecting ? "animate-spin" : undefined} />
      Detect models
    </Button>
  );
}

function ModelChoice({
  id,
  value,
  models,
  disabled,
  placeholder,
  same = (a, b) => a === b,
  onChange,
}: {
  id: string;
  value: string;
  models: string[];
  disabled?: boolean;
  placeholder?: string;
  same?: (a: string, b: string) => boolean;
  onChange: (model: string) => void;
}) {
  if (models.length > 0) {
    // The configured model stays choosable even when the list lacks it.
    const listed = models.find((model) => same(model, value));
    const options = listed !== undefined || value === "" ? models : [value, ...models];
    return (
      <NativeSelect className="w-full" id={id} value={listed ?? value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        {options.map((model) => (
          <option key={model} value={model}>
            {model}
          </option>
        ))}
      </NativeSelect>
    );
  }
  return (
    <Input
      id={id}
      value={value}
      disabled={disabled}
      placeholder={placeholder}
      spellCheck={false}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

function Hint({ children }: { children: React.ReactNode }) {
  return <p className="text-xs text-muted-foreground">{children}</p>;
}

function CloudCard({
  provider,
  settings,
  update,
  detection,
  onDetect,
}: {
  provider: CloudProviderId;
  settings: AppSettings;
  update: (next: AppSettings) => void;
  detection: Detection;
  onDetect: () => void;
}) {
  const record = settings[provider];
  const hasKey = record.apiKey !== "";
  let hint: string | null = null;
  if (detection.models.length === 0) {
    if (!hasKey) hint = "Add an API key, then detect available models.";
    else if (detection.detecting) hint = "Detecting available models...";
    else if (detection.error !== null) hint = `Couldn't detect models (${detection.error}). Enter the model name manually.`;
    else hint = "No models detected yet.";
  }
  return (
    <SettingsCard title={`${PROVIDER_LABELS[provider]} Configuration`} description={isDesktopHost() ? KEY_STORAGE_NOTE_DESKTOP : KEY_STORAGE_NOTE_WEB}>
      <Field className="gap-2 px-5 py-4" label="API Key" htmlFor={`${provider}-api-key`}>
        <Input
          id={`${provider}-api-key`}
          type="password"
          autoComplete="off"
          spellCheck={false}
          placeholder="sk-..."
          value={record.apiKey}
          onChange={(event) => update({ ...settings, [provider]: { ...record, apiKey: event.target.value } })}
        />
      </Field>
      <Field
        className="gap-2 px-5 py-4"
        label="Model"
        htmlFor={`${provider}-model`}
        action={<DetectButton detecting={detection.detecting} disabled={detection.detecting || !hasKey} onClick={onDetect} />}
      >
        <ModelChoice
          id={`${provider}-model`}
          value={record.model}
          models={detection.models}
          disabled={!hasKey}
          onChange={(model) => update({ ...settings, [provider]: { ...record, model } })}
        />
        {hint !== null && <Hint>{hint}</Hint>}
      </Field>
    </SettingsCard>
  );
}

function OllamaCard({
  settings,
  update,
  detection,
  onDetect,
  recommendation,
}: {
  settings: AppSettings;
  update: (next: AppSettings) => void;
  detection: Detection;
  onDetect: () => void;
  recommendation: OllamaRecommendation | null;
}) {
  const desktop = useMounted() && isDesktopHost();
  const record = settings.ollama;
  let hint: React.ReactNode = null;
  if (detection.models.length === 0) {
    if (detection.detecting) hint = "Detecting installed models...";
    else if (detection.error !== null) {
      hint = (
        <>
          Couldn&apos;t detect models ({detection.error}). Enter the model name manually, or install one with &quot;
          <code className="font-mono">ollama pull &lt;model&gt;</code>&quot;.
        </>
      );
    } else hint = "No local models detected yet.";
  }
  const description = desktop ? (
    "Ollama must be running on your machine. The desktop app connects to it directly."
  ) : (
    <>
      Ollama must be running on your machine with <code className="font-mono">OLLAMA_ORIGINS</code> set to allow this site&apos;s origin.
    </>
  );
  return (
    <SettingsCard title="Ollama Configuration" description={description}>
      <Field className="gap-2 px-5 py-4" label="Host" htmlFor="ollama-host">
        <Input
          id="ollama-host"
          spellCheck={false}
          value={record.host}
          onChange={(event) => update({ ...settings, ollama: { ...record, host: event.target.value } })}
        />
      </Field>
      <Field
        className="gap-2 px-5 py-4"
        label="Model"
        htmlFor="ollama-model"
        action={<DetectButton detecting={detection.detecting} disabled={detection.detecting} onClick={onDetect} />}
      >
        <ModelChoice
          id="ollama-model"
          value={record.model}
          models={detection.models}
          placeholder="e.g. llama3.1"
          same={isSameOllamaModel}
          onChange={(model) => update({ ...settings, ollama: { ...record, model } })}
        />
        {hint !== null && <Hint>{hint}</Hint>}
        {recommendation && !isSameOllamaModel(recommendation.model, record.model) && (
          <div className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-border bg-muted/50 px-3 py-2">
            <div className="flex flex-col gap-0.5">
              <span className="text-sm">
                Recommended for your machine: <span className="font-mono">{recommendation.model}</span>
              </span>
              <span className="text-xs text-muted-foreground">{recommendation.reason}</span>
            </div>
            <Button
              variant="outline"
              size="sm"
              onClick={() => update({ ...settings, ollama: { ...record, model: recommendation.model } })}
            >
              Use this
            </Button>
          </div>
        )}
      </Field>
    </SettingsCard>
  );
}

function readHardware(): OllamaRecommendation {
  const nav = typeof navigator === "undefined" ? undefined : (navigator as Navigator & { deviceMemory?: number });
  return recommendOllamaModel(nav?.deviceMemory, nav?.hardwareConcurrency);
}

export function AiModelsTab() {
  const { settings, updateSettings } = useSettings();
  const latest = useRef(settings);
  latest.current = settings;
  const { detection: cloudDetection, run: runCloud, clear: clearCloud } = useDetection();
  const { detection: ollamaDetection, run: runOllama } = useDetection();
  const [recommendation] = useState<OllamaRecommendation | null>(() => (typeof window === "undefined" ? null : readHardware()));

  const active = settings.activeProvider;
  // While Ollama is active the cloud detection serves Anthropic.
  const served: CloudProviderId = active === "ollama" ? "anthropic" : active;

  const detectCloud = useCallback(
    (provider: CloudProviderId) => {
      // While Ollama is active the detection serves Anthropic without a key,
      // so no cloud vendor is asked for models the page does not show.
      const key = latest.current.activeProvider === "ollama" ? "" : latest.current[provider].apiKey;
      void runCloud(() => detectCloudModels(provider, key), "Failed to detect models.");
    },
    [runCloud],
  );

  const detectOllama = useCallback(async () => {
    const models = await runOllama(() => detectOllamaModels(latest.current.ollama.host), "Failed to reach Ollama.");
    // An installed model list that lacks the configured one moves the setting
    // to the first installed model, whichever provider is active.
    const now = latest.current;
    if (models && models.length > 0 && !includesOllamaModel(models, now.ollama.model)) {
      updateSettings({ ...now, ollama: { ...now.ollama, model: models[0]! } });
    }
  }, [runOllama, updateSettings]);

  const previousActive = useRef(active);
  useEffect(() => {
    if (previousActive.current !== active) {
      previousActive.current = active;
      clearCloud();
    }
  }, [active, clearCloud]);

  useEffect(() => {
    detectCloud(served);
  }, [served, detectCloud]);

  const host = settings.ollama.host;
  useEffect(() => {
    void detectOllama();
    // Every edit of the host starts a new detection at once.
  }, [host, detectOllama]);

  const providerOptions = useMemo(
    () =>
      AI_PROVIDER_IDS.map((id) => (
        <option key={id} value={id}>
          {PROVIDER_LABELS[id]}
        </option>
      )),
    [],
  );

  return (
    <div className="flex flex-col gap-6">
      <SettingsCard
        title={
          <>
            <span>AI Provider</span>
            <ConnectionIndicator />
          </>
        }
        description="Pick which model generates your test cases."
      >
        <div className="px-5 py-4">
          <NativeSelect className="w-full"
            aria-label="AI Provider"
            value={active}
            onChange={(event) => updateSettings({ ...settings, activeProvider: event.target.value as AiProviderId })}
          >
            {providerOptions}
          </NativeSelect>
        </div>
      </SettingsCard>
      {active === "ollama" ? (
        <OllamaCard
          settings={settings}
          update={updateSettings}
          detection={ollamaDetection}
          onDetect={() => void detectOllama()}
          recommendation={recommendation}
        />
      ) : (
        <CloudCard
          provider={active}
          settings={settings}
          update={updateSettings}
          detection={cloudDetection}
          onDetect={() => detectCloud(active)}
        />
      )}
    </div>
  );
}
