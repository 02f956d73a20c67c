// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { LEGACY_KEYS, readLegacyData, runLegacyImport } from "./legacy";
import { RUN_SUMMARY_BACKFILL, SUITE_SUMMARY_BACKFILL } from "./schema";
import { makeSuite } from "./testing/fixtures";
import { startSqliteHost } from "./testing/sqlite-host";
import type { StorageProvider } from "./types";

const legacySettings = { ...DEFAULT_SETTINGS, activeProvider: "ollama" };
const legacySuites = [makeSuite({ id: "s-1" }), makeSuite({ id: "s-2", featureName: "Login" })];
const legacyLog = [
  { id: "e-1", message: "Generated \"Checkout\"", timestamp: "2024-01-01T00:00:00.000Z", suiteId: "s-1" },
  { id: "e-2", message: "Generated \"Login\"", timestamp: "2024-01-02T00:00:00.000Z", suiteId: "s-2" },
];

function store(values: Partial<Record<keyof typeof LEGACY_KEYS, string>>) {
  for (const [name, text] of Object.entries(values)) localStorage.setItem(LEGACY_KEYS[name as keyof typeof LEGACY_KEYS], text);
}

describe("readLegacyData", () => {
  test.each([
    ["nothing stored", {}, { settings: DEFAULT_SETTINGS, testSuites: [], activityLog: [], hasLegacyData: false }],
    [
      "all three stored",
      { settings: JSON.stringify(legacySettings), testSuites: JSON.stringify(legacySuites), activityLog: JSON.stringify(legacyLog) },
      { settings: legacySettings, testSuites: legacySuites, activityLog: legacyLog, hasLegacyData: true },
    ],
    ["broken suites JSON", { testSuites: "[{" }, { settings: DEFAULT_SETTINGS, testSuites: [], activityLog: [], hasLegacyData: true }],
    ["an empty settings value", { settings: "" }, { settings: DEFAULT_SETTINGS, testSuites: [], activityLog: [], hasLegacyData: true }],
    [
      "values of the wrong shape",
      { settings: "[1]", testSuites: "{\"id\":\"x\"}", activityLog: "[null, 3]" },
      { settings: DEFAULT_SETTINGS, testSuites: [], activityLog: [], hasLegacyData: true },
    ],
  ])("%s", (_, values, expected) => {
    store(values);
    expect(readLegacyData()).toEqual(expected);
    // Reading never changes what is stored.
    expect(Object.values(LEGACY_KEYS).map((key) => localStorage.getItem(key) !== null)).toEqual(
      Object.keys(LEGACY_KEYS).map((name) => name in values),
    );
  });
});

describe("runLegacyImport", () => {
  afterEach(() => vi.restoreAllMocks());

  test("a first start with legacy data imports it once; the next page load finds the flag and does nothing", async () => {
    const host = await startSqliteHost();
    try {
      store({ settings: JSON.stringify(legacySettings), testSuites: JSON.stringify(legacySuites), activityLog: JSON.stringify(legacyLog) });
      await runLegacyImport(host.provider());
      const provider = host.provider();
      expect((await provider.getSettings()).activeProvider).toBe("ollama");
      expect((await provider.listTestSuites()).map((s) => s.id).sort()).toEqual(["s-1", "s-2"]);
      const { entries } = await provider.listActivity();
      expect(entries.map((e) => [e.id, e.message, e.suiteId])).toEqual([
        ["e-2", "Generated \"Login\"", "s-2"],
        ["e-1", "Generated \"Checkout\"", "s-1"],
      ]);
      // Stamped with the time of the import, not the stored one.
      expect(entries.every((e) => e.timestamp > "2025")).toBe(true);
      expect(await provider.isMigrated()).toBe(true);

      host.statements.length = 0;
      await runLegacyImport(host.provider());
      const opening = (query: string) =>
        query.startsWith("CREATE") ||
        query.startsWith("PRAGMA") ||
        SUITE_SUMMARY_BACKFILL.includes(query as never) ||
        RUN_SUMMARY_BACKFILL.includes(query as never) ||
        query.includes("app_meta WHERE key = $1");
      expect(host.statements.filter((s) => !opening(s.query)).map((s) => s.query)).toEqual([
        "SELECT value FROM app_meta WHERE key = 'local_storage_migrated'",
      ]);
    } finally {
      host.remove();
    }
  });

  function recording(overrides: Partial<StorageProvider> = {}) {
    const calls: string[] = [];
    const provider = {
      isMigrated: async () => (calls.push("isMigrated"), false),
      markMigrated: async () => void calls.push("markMigrated"),
      setSettings: async () => void calls.push("setSettings"),
      saveTestSuite: async (suite) => void calls.push(`saveTestSuite ${suite.id}`),
      logActivity: async (_message, _suiteId, id) => void calls.push(`logActivity ${id}`),
      ...overrides,
    } as StorageProvider;
    return { calls, provider };
  }

  test("without legacy data it only sets the flag", async () => {
    const { calls, provider } = recording();
    await runLegacyImport(provider);
    expect(calls).toEqual(["isMigrated", "markMigrated"]);
  });

  test("a failing step warns, stops and leaves the flag unset", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    store({ testSuites: JSON.stringify(legacySuites), activityLog: JSON.stringify(legacyLog) });
    const failure = new Error("disk full");
    const { calls, provider } = recording({
      saveTestSuite: async (suite) => {
        if (suite.id === "s-2") throw failure;
      },
    });
    await runLegacyImport(provider);
    expect(calls).toEqual(["isMigrated", "setSettings"]);
    expect(warn).toHaveBeenCalledWith("Legacy data migration failed; will retry on next load.", failure);
  });

  test("in web mode a failing migration-status request counts as migrated, so nothing is imported", async () => {
    const { HttpStorageProvider } = await import("./http-storage-provider");
    store({ testSuites: JSON.stringify(legacySuites) });
    const sent: string[] = [];
    const fetch = (async (url: string, init: RequestInit) => {
      sent.push(`${init.method} ${url}`);
      return new Response("", { status: 500 });
    }) as unknown as typeof globalThis.fetch;
    await runLegacyImport(new HttpStorageProvider({ fetch, baseUrl: () => "", userKey: () => "local-guest" }));
    expect(sent).toEqual(["GET /api/migration-status"]);
  });
});
