export const SETTINGS_TABS = [
  { value: "general", label: "General" },
  { value: "appearance", label: "Theme" },
  { value: "ai-models", label: "AI Models" },
  { value: "integrations", label: "Integrations" },
  { value: "shortcuts", label: "Shortcuts" },
  { value: "updates", label: "Updates" },
  { value: "about", label: "About" },
] as const;

export type SettingsTabValue = (typeof SETTINGS_TABS)[number]["value"];

// A link with a tab that does not exist opens General rather than an empty page.
export function settingsTabFrom(query: string | null): SettingsTabValue {
  return SETTINGS_TABS.find((tab) => tab.value === query)?.value ?? "general";
}
