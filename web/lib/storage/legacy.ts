import type { TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import type { ActivityEntry, StorageProvider } from "./types";

export const LEGACY_KEYS = {
  settings: "dlw-rnx:settings",
  testSuites: "dlw-rnx:test-suites",
  activityLog: "dlw-rnx:activity-log",
} as const;

export interface LegacyData {
  settings: AppSettings;
  testSuites: TestSuite[];
  activityLog: ActivityEntry[];
  hasLegacyData: boolean;
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

function parse(text: string | null): unknown {
  if (text === null || text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A value of the wrong shape counts as broken, like text that is not JSON.
function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter(isObject) as T[]) : [];
}

// Reads only: the earlier edition's keys are never written or removed.
export function readLegacyData(): LegacyData {
  const local = storage();
  const raw = (key: string) => local?.getItem(key) ?? null;
  const settings = parse(raw(LEGACY_KEYS.settings));
  return {
    settings: isObject(settings) ? (settings as AppSettings) : DEFAULT_SETTINGS,
    testSuites: listOf<TestSuite>(parse(raw(LEGACY_KEYS.testSuites))),
    activityLog: listOf<ActivityEntry>(parse(raw(LEGACY_KEYS.activityLog))),
    hasLegacyData: Object.values(LEGACY_KEYS).some((key) => raw(key) !== null),
  };
}

// Until the flag is set, a failed import runs again at the next page load;
// suites and entries are stored by id, so a repeated one replaces itself.
// Gives true when it wrote anything: stores read before then show too little.
export async function runLegacyImport(provider: StorageProvider): Promise<boolean> {
  let wrote = false;
  try {
    if (await provider.isMigrated()) return false;
    const legacy = readLegacyData();
    if (!legacy.hasLegacyData) {
      await provider.markMigrated();
      return false;
    }
    wrote = true;
    await provider.setSettings(legacy.settings);
    for (const suite of legacy.testSuites) await provider.saveTestSuite(suite);
    for (const entry of legacy.activityLog) await provider.logActivity(entry.message, entry.suiteId, entry.id);
    await provider.markMigrated();
  } catch (error) {
    console.warn("Legacy data migration failed; will retry on next load.", error);
  }
  return wrote;
}
