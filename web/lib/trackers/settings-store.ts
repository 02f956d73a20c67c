// One module-level cache per tracker for its settings record: a memoized
// first load through the storage provider, shared by every mounted component.
import {
  EMPTY_AZURE_SETTINGS,
  EMPTY_GITHUB_SETTINGS,
  EMPTY_JIRA_SETTINGS,
  EMPTY_TRELLO_SETTINGS,
  type AzureSettings,
  type GithubSettings,
  type JiraSettings,
  type TrelloSettings,
} from "@/lib/settings/settings";
import { asError } from "@/lib/error-message";
import type { StorageProvider } from "@/lib/storage";
import { trackPendingWrite } from "@/lib/host/pending-writes";
import { reportFailedWrite } from "@/lib/stores/failed-write";
import { registerUserStoreReload } from "@/lib/stores/reload-user-stores";
import { getStorageProvider } from "@/lib/stores/storage";
import { createStore, type Listener } from "@/lib/stores/store";

export interface TrackerSettingsStore<T> {
  readonly empty: T;
  getSnapshot(): T | null;
  getServerSnapshot(): T | null;
  subscribe(listener: Listener): () => void;
  // Why the last load failed, until a load succeeds.
  getFailure(): Error | undefined;
  subscribeFailure(listener: Listener): () => void;
  load(): Promise<void>;
  reload(): Promise<void>;
  update(next: T): void;
  resetForTests(): void;
}

// A record stored by an older version may lack a field; every field the pages
// read is a text.
function complete<T extends Record<string, string>>(empty: T, stored: unknown): T {
  const source = typeof stored === "object" && stored !== null ? (stored as Record<string, unknown>) : {};
  const out = { ...empty };
  for (const name of Object.keys(empty) as Array<keyof T>) {
    const value = source[name as string];
    if (typeof value === "string") out[name] = value as T[keyof T];
  }
  return out;
}

function createTrackerStore<T extends Record<string, string>>(
  empty: T,
  read: (provider: StorageProvider) => Promise<T>,
  write: (provider: StorageProvider, record: T) => Promise<void>,
): TrackerSettingsStore<T> {
  // Null until the first load has answered.
  const cached = createStore<T | null>(null);
  const failure = createStore<Error | undefined>(undefined);
  let pending: Promise<void> | null = null;
  // Bumped by every reload and edit, so an answer that arrives after either is
  // dropped instead of overwriting what the user typed.
  let generation = 0;

  const start = (): Promise<void> => {
    const mine = ++generation;
    return (async () => {
      try {
        const stored = await read(getStorageProvider());
        if (mine !== generation) return;
        failure.set(undefined);
        cached.set(complete(empty, stored));
      } catch (error) {
        // Stays unloaded until a retry or a change of user.
        if (mine === generation) failure.set(asError(error));
      }
    })();
  };

  const store: TrackerSettingsStore<T> = {
    empty,
    getSnapshot: cached.get,
    getServerSnapshot: () => null,
    subscribe: cached.subscribe,
    getFailure: failure.get,
    subscribeFailure: failure.subscribe,
    // Memoized: a failed load is not retried by later mounts.
    load() {
      pending ??= start();
      return pending;
    },
    reload() {
      pending = start();
      return pending;
    },
    // A failed write is reported and the stored record read again, unless a
    // newer edit (which writes the whole record) came since. Nothing is
    // written before a read has succeeded: the record would be the empty one.
    update(next) {
      if (cached.get() === null) return;
      const mine = ++generation;
      cached.set(next);
      void trackPendingWrite(Promise.resolve().then(() => write(getStorageProvider(), next))).catch((error: unknown) => {
        reportFailedWrite(error);
        if (mine === generation) void store.reload();
      });
    },
    resetForTests() {
      cached.set(null);
      failure.set(undefined);
      pending = null;
      generation++;
    },
  };
  // A different user's records must replace this user's; the cache is
  // cleared so no one sees the old user's credentials meanwhile.
  registerUserStoreReload(() => {
    if (pending === null && cached.get() === null) return;
    cached.set(null);
    return store.reload();
  });
  return store;
}

export const jiraSettingsStore = createTrackerStore<JiraSettings>(
  EMPTY_JIRA_SETTINGS,
  (provider) => provider.getJiraSettings(),
  (provider, record) => provider.setJiraSettings(record),
);

export const azureSettingsStore = createTrackerStore<AzureSettings>(
  EMPTY_AZURE_SETTINGS,
  (provider) => provider.getAzureSettings(),
  (provider, record) => provider.setAzureSettings(record),
);

export const githubSettingsStore = createTrackerStore<GithubSettings>(
  EMPTY_GITHUB_SETTINGS,
  (provider) => provider.getGithubSettings(),
  (provider, record) => provider.setGithubSettings(record),
);

export const trelloSettingsStore = createTrackerStore<TrelloSettings>(
  EMPTY_TRELLO_SETTINGS,
  (provider) => provider.getTrelloSettings(),
  (provider, record) => provider.setTrelloSettings(record),
);
