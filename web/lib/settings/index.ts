export * from "./settings";
export { reloadSettings, updateSettings } from "./settings-store";
export { useSettings } from "./use-settings";
