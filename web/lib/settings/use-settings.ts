"use client";

import { useSyncExternalStore } from "react";
import { DEFAULT_SETTINGS } from "./settings";
import { getServerSettingsState, getSettingsState, retrySettings, subscribeSettings, updateSettings } from "./settings-store";

export function useSettings() {
  const state = useSyncExternalStore(subscribeSettings, getSettingsState, getServerSettingsState);
  return {
    settings: state.value ?? DEFAULT_SETTINGS,
    updateSettings,
    loaded: state.status === "ready",
    status: state.status,
    error: state.error,
    retry: retrySettings,
  };
}
