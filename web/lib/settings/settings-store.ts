import { createCachedStore, LOADING_STATE, type CachedState, type CachedStore } from "@/lib/stores/cached-store";
import { registerUserStoreReload } from "@/lib/stores/reload-user-stores";
import { getStorageProvider } from "@/lib/stores/storage";
import { completeSettings, type AppSettings } from "./settings";

export type SettingsState = CachedState<AppSettings>;

function createSettingsStore(): CachedStore<AppSettings> {
  return createCachedStore({
    load: async () => completeSettings(await getStorageProvider().getSettings()),
    reloadOnVisibilityChange: true,
  });
}

let settings = createSettingsStore();

export function getSettingsState(): SettingsState {
  return settings.getState();
}

export function getServerSettingsState(): SettingsState {
  return LOADING_STATE;
}

// The first subscriber starts the load.
export function subscribeSettings(listener: () => void): () => void {
  return settings.subscribe(listener);
}

export function getSettingsSnapshot(): AppSettings | null {
  return settings.get() ?? null;
}

// Joins the current load, or starts one; never rejects: a failure shows in
// the state, with a retry.
export async function loadSettings(): Promise<AppSettings | null> {
  await settings.ensureLoaded().catch(() => {});
  return getSettingsSnapshot();
}

export async function reloadSettings(): Promise<AppSettings | null> {
  await settings.reload().catch(() => {});
  return getSettingsSnapshot();
}

export function retrySettings(): void {
  settings.retry();
}

// The caller passes the whole record; it is shown at once and written without
// waiting, so writes leave in the order of the edits. Before a read has
// succeeded nothing is written: the caller's record would be the defaults,
// not what is stored. A write that fails is reported and the stored record
// read again.
export function updateSettings(next: AppSettings): void {
  if (settings.getState().status !== "ready") return;
  settings.update(() => next);
  void settings.write(() => getStorageProvider().setSettings(next));
}

registerUserStoreReload(() => settings.reloadIfStarted());

export function resetSettingsStoreForTests(): void {
  settings = createSettingsStore();
}
