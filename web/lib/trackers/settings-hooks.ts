"use client";

import { useEffect, useSyncExternalStore } from "react";
import type { AzureSettings, GithubSettings, JiraSettings, TrelloSettings } from "@/lib/settings/settings";
import {
  azureSettingsStore,
  githubSettingsStore,
  jiraSettingsStore,
  trelloSettingsStore,
  type TrackerSettingsStore,
} from "./settings-store";

const noFailure = () => undefined;

function useTrackerSettings<T>(store: TrackerSettingsStore<T>): { record: T; loaded: boolean } {
  const cached = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getServerSnapshot);
  useEffect(() => {
    void store.load();
  }, [store]);
  return { record: cached ?? store.empty, loaded: cached !== null };
}

// A tracker record that could not be read, with the way to read it again.
export function useTrackerSettingsFailure<T>(store: TrackerSettingsStore<T>): { error: Error | undefined; retry: () => void } {
  const error = useSyncExternalStore(store.subscribeFailure, store.getFailure, noFailure);
  return { error, retry: () => void store.reload() };
}

export function useJiraSettings(): { jiraSettings: JiraSettings; updateJiraSettings: (next: JiraSettings) => void; loaded: boolean } {
  const { record, loaded } = useTrackerSettings(jiraSettingsStore);
  return { jiraSettings: record, updateJiraSettings: jiraSettingsStore.update, loaded };
}

export function useAzureSettings(): {
  azureSettings: AzureSettings;
  updateAzureSettings: (next: AzureSettings) => void;
  loaded: boolean;
} {
  const { record, loaded } = useTrackerSettings(azureSettingsStore);
  return { azureSettings: record, updateAzureSettings: azureSettingsStore.update, loaded };
}

export function useGithubSettings(): {
  githubSettings: GithubSettings;
  updateGithubSettings: (next: GithubSettings) => void;
  loaded: boolean;
} {
  const { record, loaded } = useTrackerSettings(githubSettingsStore);
  return { githubSettings: record, updateGithubSettings: githubSettingsStore.update, loaded };
}

export function useTrelloSettings(): {
  trelloSettings: TrelloSettings;
  updateTrelloSettings: (next: TrelloSettings) => void;
  loaded: boolean;
} {
  const { record, loaded } = useTrackerSettings(trelloSettingsStore);
  return { trelloSettings: record, updateTrelloSettings: trelloSettingsStore.update, loaded };
}
