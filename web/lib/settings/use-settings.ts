"use client";

import { useEffect, useSyncExternalStore } from "react";
import { DEFAULT_SETTINGS } from "./settings";
import {
  getServerSettingsSnapshot,
  getSettingsSnapshot,
  loadSettings,
  subscribeSettings,
  updateSettings,
} from "./settings-store";

export function useSettings() {
  const cached = useSyncExternalStore(subscribeSettings, getSettingsSnapshot, getServerSettingsSnapshot);
  useEffect(() => {
    void loadSettings();
  }, []);
  return { settings: cached ?? DEFAULT_SETTINGS, updateSettings, loaded: cached !== null };
}
