// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS, EMPTY_JIRA_SETTINGS, type AppSettings } from "@/lib/settings/settings";
import { DATABASE_URL, RUN_SUMMARY_BACKFILL, RUN_SUMMARY_RECOMPUTE, SUITE_SUMMARY_BACKFILL, TABLES } from "./schema";
import { loadSqlDatabase } from "./sql-bridge";
import { SqlStorageProvider } from "./sql-storage-provider";
import { makeArticle, makeCategory, makeEvidenceCase, makeEvidenceItem, makeRun, makeSuite, tickingClock } from "./testing/fixtures";
import { startSqliteHost, type SqliteHost } from "./testing/sqlite-host";
import { completeStoredSuite, completeStoredSummary } from "./stored-records";
import { summarizeSuite, type StorageProvider } from "./types";
import { readStoredRuns } from "@/lib/executions/stored-runs";
import { summarizeRun } from "@/lib/types/execution";
import { makeCases, withAnalysis } from "@/lib/suites/test-fixtures";

let host: SqliteHost;
beforeEach(async () => {
  host = await startSqliteHost();
});
afterEach(() => host.remove());

const ALICE = "alice@example.com";
const BOB = "bob@example.com";

function tables(): string[] {
  return host.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid").map((row) => String(row.name));
}

function columns(table: string): string[] {
  return host.rows(`PRAGMA table_info(${table})`).map((row) => String(row.name));
}

function dump(): unknown {
  return {
    schema: host.rows("SELECT type, name, sql FROM sqlite_master ORDER BY name"),
    rows: TABLES.map((table) => host.rows(`SELECT * FROM ${table}`)),
  };
}

const settingsWith = (keys: Partial<Record<"anthropic" | "openai" | "gemini", string>>): AppSettings => ({
  ...DEFAULT_SETTINGS,
  anthropic: { ...DEFAULT_SETTINGS.anthropic, apiKey: keys.anthropic ?? "" },
  openai: { ...DEFAULT_SETTINGS.openai, apiKey: keys.openai ?? "" },
  gemini: { ...DEFAULT_SETTINGS.gemini, apiKey: keys.gemini ?? "" },
});

describe("opening the database", () => {
  test("a first start creates the ten tables in order; a later start of the file skips the steps, and one of another version runs them again; neither changes anything", async () => {
    await host.provider().isMigrated();
    expect(TABLES).toHaveLength(10);
    expect(tables()).toEqual([...TABLES]);
    expect(columns("test_suites")).toEqual(["id", "user_email", "feature_name", "module", "created_at", "data", "summary"]);
    expect(columns("integration_settings")).toEqual(["user_email", "provider", "data"]);
    const firstStatements = host.statements.map((s) => s.query);

    const provider = host.provider();
    await provider.saveTestSuite(makeSuite());
    await provider.logActivity("Generated \"Checkout\"", "suite-1");
    const before = dump();
    host.statements.length = 0;

    await host.provider().isMigrated();
    expect(host.statements.map((s) => s.query)).toEqual([firstStatements[0], SUITE_SUMMARY_BACKFILL[1], RUN_SUMMARY_BACKFILL[1], firstStatements.at(-1)]);
    expect(dump()).toEqual(before);

    host.rows("UPDATE app_meta SET value = 'another' WHERE key = 'schema_fingerprint'");
    host.statements.length = 0;
    await host.provider().isMigrated();
    expect(host.statements.map((s) => s.query)).toEqual(firstStatements);
    expect(dump()).toEqual(before);
  });

  test("opens once per page load; a failed open fails its operation and the next one opens again", async () => {
    const provider = host.provider();
    await Promise.all([provider.listTestSuites(), provider.listEvidenceCases(), provider.getSettings()]);
    expect(host.bridge.calls.filter((c) => c.cmd === "plugin:sql|load")).toHaveLength(1);

    host.bridge.replies.set("plugin:sql|load", () => {
      throw new Error("database is locked");
    });
    const broken = host.provider();
    await expect(broken.listTestSuites()).rejects.toThrow("database is locked");
    host.bridge.replies.set("plugin:sql|load", (args) => args.db);
    await broken.saveTestSuite(makeSuite({ id: "after" }));
    expect((await broken.listTestSuites()).map((suite) => suite.id)).toEqual(["after"]);
  });

  describe("a file whose folder refuses writes", () => {
    const READ_ONLY = "error returned from database: (code: 8) attempt to write a readonly database";
    const refuseWrites = (refused: () => boolean) => {
      const execute = host.bridge.replies.get("plugin:sql|execute")!;
      host.bridge.replies.set("plugin:sql|execute", (args) => {
        if (refused()) throw new Error(READ_ONLY);
        return execute(args);
      });
    };
    const loads = () => host.bridge.calls.filter((c) => c.cmd === "plugin:sql|load").length;

    test("is opened for reading: the records show, a change is refused plainly, and once writable a change reopens and lands", async () => {
      await host.provider().saveTestSuite(makeSuite({ id: "kept" }));
      let readOnly = true;
      refuseWrites(() => readOnly);
      const provider = host.provider({ folder: async () => "/home/qa/.config/com.tevarion.app" });
      expect((await provider.listTestSuites()).map((suite) => suite.id)).toEqual(["kept"]);
      await expect(provider.saveTestSuite(makeSuite({ id: "new" }))).rejects.toThrow(
        "Tevarion can't save to /home/qa/.config/com.tevarion.app: it is read-only",
      );

      readOnly = false;
      const before = loads();
      await provider.saveTestSuite(makeSuite({ id: "new" }));
      expect(loads()).toBeGreaterThan(before);
      expect(host.bridge.calls.some((c) => c.cmd === "plugin:sql|close")).toBe(true);
      expect((await provider.listTestSuites()).map((suite) => suite.id).sort()).toEqual(["kept", "new"]);
    });

    test("that was never brought up to date fails to open, since it cannot be read as it is", async () => {
      refuseWrites(() => true);
      await expect(host.provider().listTestSuites()).rejects.toThrow(READ_ONLY);
    });

    test("turning read-only while open: the failed write reopens the connection before the next operation", async () => {
      const provider = host.provider();
      await provider.saveTestSuite(makeSuite({ id: "kept" }));
      let readOnly = true;
      refuseWrites(() => readOnly);
      await expect(provider.saveTestSuite(makeSuite({ id: "new" }))).rejects.toThrow(READ_ONLY);
      readOnly = false;
      const before = loads();
      await provider.saveTestSuite(makeSuite({ id: "new" }));
      expect(loads()).toBeGreaterThan(before);
    });
  });

  test("an earlier settings table keyed by id becomes the local guest's row and has only the new columns", async () => {
    host.db.run("CREATE TABLE settings (id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
    host.db.run("INSERT INTO settings (id, data) VALUES (1, $a), (2, $b)", {
      $a: JSON.stringify({ ...DEFAULT_SETTINGS, activeProvider: "ollama" }),
      $b: JSON.stringify({ ...DEFAULT_SETTINGS, activeProvider: "gemini" }),
    });
    const settings = await host.provider().getSettings();
    expect(settings.activeProvider).toBe("ollama");
    expect(columns("settings")).toEqual(["user_email", "data"]);
    expect(host.rows("SELECT user_email FROM settings")).toEqual([{ user_email: "local-guest" }]);
  });

  test.each([
    ["test_suites", "CREATE TABLE test_suites (id TEXT PRIMARY KEY, feature_name TEXT NOT NULL, module TEXT, created_at TEXT NOT NULL, data TEXT NOT NULL)",
      "INSERT INTO test_suites VALUES ('old', 'Old', NULL, '2025-01-01T00:00:00.000Z', $data)",
      JSON.stringify(makeSuite({ id: "old" })),
      (p: StorageProvider) => p.listTestSuites().then((list) => list.map((s) => s.id))],
    ["activity_log", "CREATE TABLE activity_log (id TEXT PRIMARY KEY, timestamp TEXT NOT NULL, data TEXT NOT NULL)",
      "INSERT INTO activity_log VALUES ('old', '2025-01-01T00:00:00.000Z', $data)",
      JSON.stringify({ id: "old", message: "Generated \"Old\"", timestamp: "2025-01-01T00:00:00.000Z" }),
      (p: StorageProvider) => p.listActivity().then((log) => log.entries.map((e) => e.id))],
  ])("an earlier %s table gains user_email and its rows belong to the local guest", async (table, create, insert, data, ids) => {
    host.db.run(create);
    host.db.run(insert, { $data: data });
    expect(await ids(host.provider())).toEqual(["old"]);
    expect(columns(table)).toContain("user_email");
    expect(host.rows(`SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '${table}' AND sql IS NOT NULL AND sql NOT LIKE '%WHERE%'`)).toHaveLength(
      table === "test_suites" ? 2 : 1,
    );
    expect(await ids(host.provider({ userKey: () => ALICE }))).toEqual([]);
  });

  test("every list reads its rows in index order instead of sorting them", async () => {
    const provider = host.provider();
    await Promise.all([
      provider.listTestSuites(),
      provider.listActivity(),
      provider.listExecutionRuns(),
      provider.listExecutionRuns("suite-1"),
      provider.listEvidenceCases(),
      provider.listEvidenceItems(),
      provider.listKnowledgeArticles(),
      provider.listKnowledgeCategories(),
    ]);
    const lists = host.statements.filter((s) => / ORDER BY /.test(s.query));
    expect(lists).toHaveLength(8);
    for (const { query, values } of lists) {
      const plan = host.rows(`EXPLAIN QUERY PLAN ${query}`, values as never).map((row) => String(row.detail));
      expect(plan.join("; "), query).not.toContain("TEMP B-TREE");
    }
  });

  // Each row's summary lies after its whole record, which SQLite would walk
  // page by page to reach it.
  test.each([
    {
      table: "test_suites",
      index: "test_suite_summaries_by_user_created",
      list: async (p: StorageProvider) => {
        await p.saveTestSuite(makeSuite({ id: "s1" }));
        await p.listTestSuiteSummaries();
      },
    },
    {
      table: "execution_runs",
      index: "execution_run_summaries_by_user_updated",
      list: async (p: StorageProvider) => {
        await p.saveExecutionRun(makeRun({ id: "r1" }));
        await p.listExecutionRunSummaries();
      },
    },
  ])("summaries of $table are read from an index that holds them, not from the rows", async ({ table, index, list }) => {
    await list(host.provider());
    const [{ query, values }] = host.statements.filter((s) => s.query.startsWith(`SELECT summary FROM ${table}`));
    const plan = host.rows(`EXPLAIN QUERY PLAN ${query}`, values as never).map((row) => String(row.detail));
    expect(plan.join("; ")).toMatch(new RegExp(`USING COVERING INDEX ${index}`));
    expect(plan.join("; ")).not.toContain("TEMP B-TREE");
  });
});

describe("records", () => {
  test.each([
    {
      what: "test suites, newest createdAt first",
      save: (p: StorageProvider) => [
        p.saveTestSuite(makeSuite({ id: "b", createdAt: "2026-01-02T00:00:00.000Z" })),
        p.saveTestSuite(makeSuite({ id: "a", createdAt: "2026-01-01T00:00:00.000Z" })),
        p.saveTestSuite(makeSuite({ id: "c", createdAt: "2026-01-03T00:00:00.000Z" })),
      ],
      list: (p: StorageProvider) => p.listTestSuites(),
      order: ["c", "b", "a"],
    },
    {
      what: "evidence cases, newest updatedAt first",
      save: (p: StorageProvider) => [
        p.saveEvidenceCase(makeEvidenceCase({ id: "b", updatedAt: "2026-01-02T00:00:00.000Z" })),
        p.saveEvidenceCase(makeEvidenceCase({ id: "a", updatedAt: "2026-01-01T00:00:00.000Z" })),
        p.saveEvidenceCase(makeEvidenceCase({ id: "c", updatedAt: "2026-01-03T00:00:00.000Z" })),
      ],
      list: (p: StorageProvider) => p.listEvidenceCases(),
      order: ["c", "b", "a"],
    },
    {
      what: "evidence items, newest createdAt first",
      save: (p: StorageProvider) => [
        p.saveEvidenceItem(makeEvidenceItem({ id: "b", createdAt: "2026-01-02T00:00:00.000Z" })),
        p.saveEvidenceItem(makeEvidenceItem({ id: "a", createdAt: "2026-01-01T00:00:00.000Z" })),
        p.saveEvidenceItem(makeEvidenceItem({ id: "c", createdAt: "2026-01-03T00:00:00.000Z" })),
      ],
      list: (p: StorageProvider) => p.listEvidenceItems(),
      order: ["c", "b", "a"],
    },
    {
      what: "knowledge articles, newest updatedAt first",
      save: (p: StorageProvider) => [
        p.saveKnowledgeArticle(makeArticle({ id: "b", updatedAt: "2026-01-02T00:00:00.000Z" })),
        p.saveKnowledgeArticle(makeArticle({ id: "a", updatedAt: "2026-01-01T00:00:00.000Z" })),
        p.saveKnowledgeArticle(makeArticle({ id: "c", updatedAt: "2026-01-03T00:00:00.000Z" })),
      ],
      list: (p: StorageProvider) => p.listKnowledgeArticles(),
      order: ["c", "b", "a"],
    },
    {
      what: "knowledge categories, oldest createdAt first",
      save: (p: StorageProvider) => [
        p.saveKnowledgeCategory(makeCategory({ id: "b", createdAt: "2026-01-02T00:00:00.000Z" })),
        p.saveKnowledgeCategory(makeCategory({ id: "a", createdAt: "2026-01-01T00:00:00.000Z" })),
        p.saveKnowledgeCategory(makeCategory({ id: "c", createdAt: "2026-01-03T00:00:00.000Z" })),
      ],
      list: (p: StorageProvider) => p.listKnowledgeCategories(),
      order: ["a", "b", "c"],
    },
  ])("$what, and only the user's own", async ({ save, list, order }) => {
    const alice = host.provider({ userKey: () => ALICE });
    await Promise.all(save(alice));
    expect((await list(alice)).map((r) => r.id)).toEqual(order);
    expect(await list(host.provider({ userKey: () => BOB }))).toEqual([]);
  });

  test("records come back exactly as saved; a suite without a module has a NULL module column", async () => {
    const provider = host.provider();
    const suite = makeSuite({ id: "s", module: undefined, deletedAt: null });
    await provider.saveTestSuite(suite);
    expect(await provider.listTestSuites()).toEqual([suite]);
    expect(host.rows("SELECT user_email, feature_name, module, created_at, data FROM test_suites")).toEqual([
      { user_email: "local-guest", feature_name: "Checkout", module: null, created_at: suite.createdAt, data: JSON.stringify(suite) },
    ]);
  });

  test("a save of an existing id keeps its creation column and replaces the rest", async () => {
    const provider = host.provider({ userKey: () => ALICE });
    await provider.saveTestSuite(makeSuite({ id: "s", featureName: "Old" }));
    await provider.saveTestSuite(makeSuite({ id: "s", featureName: "New", createdAt: "2030-01-01T00:00:00.000Z" }));
    expect(host.rows("SELECT user_email, feature_name, created_at FROM test_suites")).toEqual([
      { user_email: ALICE, feature_name: "New", created_at: "2026-01-01T10:00:00.000Z" },
    ]);
  });

  test("updateTestSuite applies the change to the stored suite and gives it back", async () => {
    const provider = host.provider();
    await provider.saveTestSuite(makeSuite({ id: "s" }));
    const updated = await provider.updateTestSuite("s", (s) => ({ ...s, featureName: "Renamed", module: "Cart" }));
    expect(updated?.featureName).toBe("Renamed");
    expect(host.rows("SELECT feature_name, module FROM test_suites")).toEqual([{ feature_name: "Renamed", module: "Cart" }]);
    expect((await provider.listTestSuites())[0]).toEqual(updated);
  });

  test("updateTestSuite of an id the user does not have changes nothing and gives nothing", async () => {
    await host.provider({ userKey: () => ALICE }).saveTestSuite(makeSuite({ id: "s" }));
    const before = dump();
    let called = false;
    const result = await host.provider({ userKey: () => BOB }).updateTestSuite("s", (s) => {
      called = true;
      return { ...s, featureName: "Stolen" };
    });
    expect(result).toBeUndefined();
    expect(called).toBe(false);
    expect(dump()).toEqual(before);
  });

  test("removals touch only the user's own rows", async () => {
    const alice = host.provider({ userKey: () => ALICE });
    await alice.saveTestSuite(makeSuite({ id: "s" }));
    await alice.saveExecutionRun(makeRun({ id: "r" }));
    const bob = host.provider({ userKey: () => BOB });
    await bob.removeTestSuite("s");
    await bob.removeExecutionRun("r");
    expect(await alice.listTestSuites()).toHaveLength(1);
    expect(await alice.listExecutionRuns()).toHaveLength(1);
    await alice.removeTestSuite("s");
    await alice.removeExecutionRun("r");
    expect(await alice.listTestSuites()).toEqual([]);
    expect(await alice.listExecutionRuns()).toEqual([]);
  });

  test("a save of an id that another user's row holds leaves that row alone", async () => {
    const alice = host.provider({ userKey: () => ALICE });
    await alice.saveTestSuite(makeSuite({ id: "s" }));
    await alice.saveExecutionRun(makeRun({ id: "r" }));
    await alice.saveEvidenceCase(makeEvidenceCase({ id: "c" }));
    await alice.saveEvidenceItem(makeEvidenceItem({ id: "i" }));
    await alice.saveKnowledgeArticle(makeArticle({ id: "a" }));
    await alice.saveKnowledgeCategory(makeCategory({ id: "k" }));
    await alice.logActivity("Alice's", undefined, "e");
    const before = dump();
    const bob = host.provider({ userKey: () => BOB });
    await bob.saveTestSuite(makeSuite({ id: "s", featureName: "Bob's" }));
    await bob.saveExecutionRun(makeRun({ id: "r", name: "Bob's" }));
    await bob.saveEvidenceCase(makeEvidenceCase({ id: "c", name: "Bob's" }));
    await bob.saveEvidenceItem(makeEvidenceItem({ id: "i", name: "Bob's" }));
    await bob.saveKnowledgeArticle(makeArticle({ id: "a", title: "Bob's" }));
    await bob.saveKnowledgeCategory(makeCategory({ id: "k", name: "Bob's" }));
    await bob.logActivity("Bob's", undefined, "e");
    expect(dump()).toEqual(before);
  });

  test("saving an unchanged run moves it to the top; a suite id narrows the list", async () => {
    const provider = host.provider({ now: tickingClock() });
    const first = makeRun({ id: "r1", suiteId: "s1" });
    await provider.saveExecutionRun(first);
    await provider.saveExecutionRun(makeRun({ id: "r2", suiteId: "s2" }));
    await provider.saveExecutionRun(makeRun({ id: "r3", suiteId: "s1" }));
    expect((await provider.listExecutionRuns()).map((r) => r.id)).toEqual(["r3", "r2", "r1"]);
    await provider.saveExecutionRun(first);
    expect((await provider.listExecutionRuns()).map((r) => r.id)).toEqual(["r1", "r3", "r2"]);
    expect((await provider.listExecutionRuns("s1")).map((r) => r.id)).toEqual(["r1", "r3"]);
  });

  test.each([
    ["listTestSuites", "test_suites", (p: StorageProvider) => p.listTestSuites()],
    ["listActivity", "activity_log", (p: StorageProvider) => p.listActivity()],
    ["updateTestSuite", "test_suites", (p: StorageProvider) => p.updateTestSuite("bad", (s) => s)],
    ["getSettings", "settings", (p: StorageProvider) => p.getSettings()],
  ])("%s fails with a clear error when a row's data is not JSON", async (_, table, operation) => {
    const provider = host.provider();
    await provider.isMigrated();
    const values = { $data: "{not json" };
    if (table === "test_suites") host.db.run("INSERT INTO test_suites (id, feature_name, created_at, data) VALUES ('bad', 'x', 'y', $data)", values);
    if (table === "activity_log") host.db.run("INSERT INTO activity_log (id, timestamp, data) VALUES ('bad', 'y', $data)", values);
    if (table === "settings") host.db.run("INSERT INTO settings (user_email, data) VALUES ('local-guest', $data)", values);
    const before = dump();
    await expect(operation(provider)).rejects.toThrow(`A row of ${table} holds data that is not valid JSON`);
    expect(dump()).toEqual(before);
  });
});

test("suites and runs are read as JSON values in one select, with no second read", async () => {
  const provider = host.provider();
  await provider.saveTestSuite(makeSuite({ id: "s1" }));
  await provider.saveExecutionRun(makeRun({ id: "r1", suiteId: "s1" }));
  host.bridge.calls.length = 0;
  expect((await provider.listTestSuites()).map((suite) => suite.id)).toEqual(["s1"]);
  expect((await provider.listExecutionRuns("s1")).map((run) => run.id)).toEqual(["r1"]);
  const selects = host.bridge.calls.filter((c) => c.cmd === "plugin:sql|select").map((c) => c.args.jsonColumns);
  expect(selects).toEqual([["data"], ["data"]]);
});

describe("rows that do not hold a valid record", () => {
  // The user column takes its default, the local guest.
  const INSERTS: Record<string, string> = {
    test_suites: "INSERT INTO test_suites (id, feature_name, created_at, data) VALUES ('bad', 'x', 'y', $data)",
    execution_runs: "INSERT INTO execution_runs (id, suite_id, updated_at, data) VALUES ('bad', 'x', 'y', $data)",
    activity_log: "INSERT INTO activity_log (id, timestamp, data) VALUES ('bad', 'y', $data)",
    knowledge_categories: "INSERT INTO knowledge_categories (id, created_at, data) VALUES ('bad', 'y', $data)",
  };
  const insert = (table: string, data: unknown) => host.db.run(INSERTS[table], { $data: JSON.stringify(data) });

  test.each([
    {
      table: "test_suites",
      data: { ...makeSuite(), testCases: "none" },
      read: (p: StorageProvider) => p.listTestSuites(),
      text: "A row of test_suites does not hold a valid record: testCases: Invalid input: expected array, received string",
    },
    {
      table: "test_suites",
      data: { ...makeSuite(), testCases: [{ id: "TC-1", title: 7 }] },
      read: (p: StorageProvider) => p.updateTestSuite("bad", (s) => s),
      text: "A row of test_suites does not hold a valid record: testCases.0.title: Invalid input: expected string, received number",
    },
    {
      table: "execution_runs",
      // Runs are completed field by field on read; a run with no start time cannot be.
      data: { ...makeRun(), startedAt: "yesterday" },
      read: (p: StorageProvider) => p.listExecutionRuns(),
      text: "A row of execution_runs does not hold a valid record: startedAt: startedAt is not a time",
    },
    {
      table: "activity_log",
      data: { id: "bad", message: 3, timestamp: "y" },
      read: (p: StorageProvider) => p.listActivity(),
      text: "A row of activity_log does not hold a valid record: message: Invalid input: expected string, received number",
    },
    {
      table: "knowledge_categories",
      data: [makeCategory()],
      read: (p: StorageProvider) => p.listKnowledgeCategories(),
      text: "A row of knowledge_categories does not hold a valid record: Invalid input: expected object, received array",
    },
  ])("$table: a read fails naming the table and the first fault, and changes nothing", async ({ table, data, read, text }) => {
    const provider = host.provider();
    await provider.isMigrated();
    insert(table, data);
    const before = dump();
    await expect(read(provider)).rejects.toThrow(text);
    expect(dump()).toEqual(before);
  });

  test.each([
    ["an array", "[]"],
    ["a text", "\"x\""],
  ])("a settings row holding %s fails the read", async (_what, data) => {
    const provider = host.provider();
    await provider.isMigrated();
    host.db.run("INSERT INTO settings (user_email, data) VALUES ('local-guest', $data)", { $data: data });
    await expect(provider.getSettings()).rejects.toThrow("A row of settings does not hold a valid record");
  });

  test("a stored record comes back as stored: members this version does not know, and optional ones an older suite lacks", async () => {
    const provider = host.provider();
    const { module: _module, ...withoutModule } = makeSuite({ id: "s" });
    const older = {
      ...withoutModule,
      reviewedBy: "qa",
      analysis: {
        summary: { featureName: "Checkout", objective: "", primaryActors: [], affectedModules: [], mainWorkflow: "" },
        businessRules: [],
        gaps: [],
        risks: [{ area: "Auth", level: "High", explanation: "Brute force" }],
        scenarios: [],
        traceability: [],
      },
    };
    await provider.saveTestSuite(older as unknown as TestSuite);
    expect(await provider.listTestSuites()).toEqual([older]);
  });
});

describe("suite summaries", () => {
  const summariesRead = () => host.statements.filter((s) => s.query.startsWith("SELECT summary"));
  const recordsRead = () => host.statements.filter((s) => s.query.startsWith("SELECT data FROM test_suites WHERE user_email"));
  // What the lists would show if they read every record whole.
  const fromRecords = async (provider: StorageProvider) =>
    (await provider.listTestSuites()).map((suite) => summarizeSuite(completeStoredSuite(suite)));

  const { module: _module, ...withoutModule } = makeSuite({ id: "no-module", createdAt: "2026-01-02T00:00:00.000Z" });
  const odd = makeSuite({
    id: "odd",
    featureName: 'Pay "now" — ünïcode [x]',
    createdAt: "2026-01-03T00:00:00.000Z",
    deletedAt: "2026-01-04T00:00:00.000Z",
    testCases: [
      ...makeCases(2),
      { ...makeCases(1)[0], id: "", title: '{"not":"json"}' },
      { ...makeCases(1)[0], id: "TC-001", title: "a repeated id" },
    ],
  });
  const analysed = withAnalysis(makeSuite({ id: "analysed", createdAt: "2026-01-05T00:00:00.000Z", testCases: makeCases(3) }), []);

  test("are made with each save and update, and match the records, newest first", async () => {
    const provider = host.provider();
    for (const suite of [withoutModule as TestSuite, odd, analysed]) await provider.saveTestSuite(suite);
    await provider.updateTestSuite("analysed", (suite) => ({ ...suite, featureName: "Renamed", testCases: suite.testCases.slice(1) }));
    await provider.saveTestSuite({ ...odd, deletedAt: null });
    host.statements.length = 0;

    const summaries = (await provider.listTestSuiteSummaries()).map(completeStoredSummary);
    expect(summaries).toEqual(await fromRecords(provider));
    expect(summaries.map((s) => [s.id, s.featureName, s.testCases.length, s.analyzed, s.deletedAt])).toEqual([
      ["analysed", "Renamed", 2, true, null],
      ["odd", odd.featureName, 4, false, null],
      ["no-module", "Checkout", 0, false, null],
    ]);
    expect(summaries[1].testCases.map((c) => c.id)).toEqual(["TC-001", "TC-002", "TC-2", "TC-001-2"]);
    expect(recordsRead()).toHaveLength(1);
  });

  test("rows of an earlier version get theirs at the next open, and the list reads no record", async () => {
    host.db.run("CREATE TABLE test_suites (id TEXT PRIMARY KEY, user_email TEXT NOT NULL DEFAULT 'local-guest', feature_name TEXT NOT NULL, module TEXT, created_at TEXT NOT NULL, data TEXT NOT NULL)");
    for (const suite of [odd, analysed])
      host.db.run("INSERT INTO test_suites (id, feature_name, created_at, data) VALUES ($id, 'x', $at, $data)", {
        $id: suite.id,
        $at: suite.createdAt,
        $data: JSON.stringify(suite),
      });
    const provider = host.provider();
    const summaries = await provider.listTestSuiteSummaries();
    expect(summariesRead()).toHaveLength(1);
    expect(recordsRead()).toHaveLength(0);
    expect(summaries.map(completeStoredSummary)).toEqual(await fromRecords(provider));
  });

  test.each([
    ["a text that is no JSON", "{"],
    ["cases that are no list", JSON.stringify({ ...makeSuite({ id: "bad" }), testCases: "none" })],
    ["a case that is no object", JSON.stringify({ ...makeSuite({ id: "bad" }), testCases: ["TC-1"] })],
  ])("a row holding %s fails the list as listTestSuites does", async (_what, data) => {
    const provider = host.provider();
    await provider.saveTestSuite(makeSuite({ id: "good" }));
    host.db.run("INSERT INTO test_suites (id, feature_name, created_at, data) VALUES ('bad', 'x', 'y', $data)", { $data: data });
    const fault = await provider.listTestSuites().catch((error: Error) => error.message);
    expect(fault).toMatch(/^A row of test_suites/);
    await expect(provider.listTestSuiteSummaries()).rejects.toThrow(fault as string);
    // Opened again, the row is summarised where it can be and still fails.
    await expect(host.provider().listTestSuiteSummaries()).rejects.toThrow(fault as string);
  });

  test("getTestSuite gives the user's own record as stored, nothing for another's, and names a faulty row", async () => {
    await host.provider({ userKey: () => ALICE }).saveTestSuite(makeSuite({ id: "alice" }));
    const provider = host.provider();
    await provider.saveTestSuite(odd);
    expect(await provider.getTestSuite("odd")).toEqual(odd);
    expect(await provider.getTestSuite("alice")).toBeUndefined();
    expect(await provider.getTestSuite("missing")).toBeUndefined();
    host.db.run("UPDATE test_suites SET data = '[]' WHERE id = 'odd'");
    await expect(provider.getTestSuite("odd")).rejects.toThrow("A row of test_suites does not hold a valid record");
  });
});

describe("run summaries", () => {
  const summariesRead = () => host.statements.filter((s) => s.query.startsWith("SELECT summary FROM execution_runs"));
  const recordsRead = () => host.statements.filter((s) => s.query.startsWith("SELECT data FROM execution_runs"));
  // What the figures would count from if they read every run whole.
  const fromRecords = async (provider: StorageProvider) => readStoredRuns(await provider.listExecutionRuns()).map(summarizeRun);
  const insert = (id: string, data: string) =>
    host.db.run("INSERT INTO execution_runs (id, suite_id, updated_at, data) VALUES ($id, 's', $at, $data)", { $id: id, $at: `2026-03-0${id.length}`, $data: data });

  // Written by an earlier version: members missing, one it does not know,
  // an entry without a result and one with members of its own.
  const sparse = JSON.stringify({
    id: "sparse",
    suiteId: "s",
    startedAt: "2026-01-01T00:00:00.000Z",
    extra: { kept: true },
    results: { "TC-1": { executedAt: "2026-01-01T01:00:00.000Z" }, "TC-2": { result: "fail", notes: "n", custom: 1 } },
  });
  const noResults = JSON.stringify({ id: "no-results", suiteId: "s", startedAt: "2026-01-01T00:00:00.000Z" });

  test("are made with each save, match the whole runs, newest first, and read no record", async () => {
    const provider = host.provider({ now: tickingClock() });
    const full = makeRun({
      id: "full",
      results: {
        "TC-001": { testCaseId: "TC-001", result: "pass", actualResult: "ok", defectRef: "BUG-1", notes: "long", stepResults: [{ stepIndex: 0, actual: "a" }], evidenceIds: ["e1"], executedAt: "2026-02-01T00:00:00.000Z" },
      },
    });
    await provider.saveExecutionRun(makeRun({ id: "first" }));
    await provider.saveExecutionRun(full);
    await provider.saveExecutionRun({ ...makeRun({ id: "first" }), name: "Saved again" });
    host.statements.length = 0;

    const summaries = await provider.listExecutionRunSummaries();
    expect(recordsRead()).toHaveLength(0);
    expect(summaries.map((s) => [s.id, s.name])).toEqual([
      ["first", "Saved again"],
      ["full", full.name],
    ]);
    expect(summaries[1].results).toEqual({ "TC-001": { result: "pass", executedAt: "2026-02-01T00:00:00.000Z" } });
    expect(summaries).toEqual(await fromRecords(provider));
  });

  test("rows of an earlier version get theirs at the next open, completed as the whole runs are", async () => {
    host.db.run("CREATE TABLE execution_runs (id TEXT PRIMARY KEY, user_email TEXT NOT NULL DEFAULT 'local-guest', suite_id TEXT NOT NULL, updated_at TEXT NOT NULL, data TEXT NOT NULL)");
    insert("sparse", sparse);
    insert("no-results", noResults);
    const provider = host.provider();
    const summaries = await provider.listExecutionRunSummaries();
    expect(summariesRead()).toHaveLength(1);
    expect(recordsRead()).toHaveLength(0);
    expect(summaries).toEqual(await fromRecords(provider));
    expect(summaries.find((s) => s.id === "sparse")?.results).toEqual({
      "TC-1": { result: "no_run", executedAt: "2026-01-01T01:00:00.000Z" },
      "TC-2": { result: "fail", executedAt: null },
    });
  });

  const result = (outcome: "pass" | "fail" | "blocked", executedAt: string | null) => ({
    testCaseId: "TC-001",
    result: outcome,
    actualResult: "",
    defectRef: "",
    notes: "",
    stepResults: [],
    evidenceIds: [],
    executedAt,
  });

  test("follow the record whoever writes it: after a plain INSERT or UPDATE, as an older version writes, no stale summary is counted", async () => {
    const provider = host.provider({ now: tickingClock() });
    await provider.saveExecutionRun(makeRun({ id: "saved", results: { "TC-001": result("pass", "2026-02-01T00:00:00.000Z") } }));
    const changed = makeRun({ id: "saved", name: "Changed elsewhere", results: { "TC-001": result("fail", "2026-02-02T00:00:00.000Z") } });
    host.db.run("UPDATE execution_runs SET data = $data WHERE id = 'saved'", { $data: JSON.stringify(changed) });
    insert("inserted", sparse);
    const sameLoad = await provider.listExecutionRunSummaries();
    expect(sameLoad.find((s) => s.id === "saved")?.results).toEqual({ "TC-001": { result: "fail", executedAt: "2026-02-02T00:00:00.000Z" } });

    host.statements.length = 0;
    const summaries = await host.provider().listExecutionRunSummaries();
    expect(recordsRead()).toHaveLength(0);
    expect(summaries.find((s) => s.id === "saved")).toMatchObject({
      name: "Changed elsewhere",
      results: { "TC-001": { result: "fail", executedAt: "2026-02-02T00:00:00.000Z" } },
    });
    expect(summaries).toEqual(await fromRecords(host.provider()));
  });

  test("a file of the previous version, whose summary went stale, is summarised again once when it is opened", async () => {
    await host.provider().saveExecutionRun(makeRun({ id: "stale", results: { "TC-001": result("pass", null) } }));
    // The previous version: no triggers, and a record an older one changed after it.
    host.db.run("DROP TRIGGER execution_runs_summary_follows_data");
    host.db.run("UPDATE app_meta SET value = 'previous' WHERE key = 'schema_fingerprint'");
    host.db.run("UPDATE execution_runs SET data = $data", { $data: JSON.stringify(makeRun({ id: "stale", results: { "TC-001": result("blocked", null) } })) });
    expect(host.rows("SELECT summary FROM execution_runs")[0].summary).toContain('"pass"');

    const provider = host.provider();
    const [summary] = await provider.listExecutionRunSummaries();
    expect(summary.results).toEqual({ "TC-001": { result: "blocked", executedAt: null } });
    expect(host.rows("SELECT name FROM sqlite_master WHERE type = 'trigger'").map((row) => row.name)).toEqual(["execution_runs_summary_follows_data"]);
    host.statements.length = 0;
    await host.provider().isMigrated();
    expect(host.statements.map((s) => s.query)).not.toContain(RUN_SUMMARY_RECOMPUTE);
  });

  test.each([
    ["a text that is no JSON", "{"],
    ["results that are a list", JSON.stringify({ ...makeRun({ id: "bad" }), results: [] })],
    ["an entry that is no object", JSON.stringify({ ...makeRun({ id: "bad" }), results: { "TC-1": "pass" } })],
    ["a result of no known kind", JSON.stringify({ ...makeRun({ id: "bad" }), results: { "TC-1": { result: "maybe" } } })],
    ["a time that is no time", JSON.stringify({ ...makeRun({ id: "bad" }), results: { "TC-1": { result: "pass", executedAt: "soon" } } })],
  ])("a row holding %s fails the summaries as listExecutionRuns fails", async (_what, data) => {
    const provider = host.provider();
    await provider.saveExecutionRun(makeRun({ id: "good" }));
    insert("bad", data);
    const fault = await provider.listExecutionRuns().catch((error: Error) => error.message);
    expect(fault).toMatch(/^A row of execution_runs/);
    await expect(provider.listExecutionRunSummaries()).rejects.toThrow(fault as string);
    await expect(host.provider().listExecutionRunSummaries()).rejects.toThrow(fault as string);
  });
});

describe("activity", () => {
  test("31 entries leave the user the 30 newest; another user's entries stay", async () => {
    const clock = tickingClock();
    const bob = host.provider({ userKey: () => BOB, now: clock });
    await bob.logActivity("Created Evidence case \"x\"", undefined, "bob-1");
    const alice = host.provider({ userKey: () => ALICE, now: clock });
    for (let i = 1; i <= 31; i++) await alice.logActivity(`Generated "${i}"`, undefined, `a-${i}`);
    const { entries } = await alice.listActivity();
    expect(entries).toHaveLength(30);
    expect(entries[0].id).toBe("a-31");
    expect(entries.map((e) => e.id)).not.toContain("a-1");
    expect((await bob.listActivity()).entries.map((e) => e.id)).toEqual(["bob-1"]);
  });

  test("an entry is stored whole; the suite id is left out when absent; a new id is a UUID", async () => {
    const provider = host.provider({ now: () => "2026-03-01T12:00:00.000Z" });
    await provider.logActivity("Generated \"Checkout\"", "suite-1", "e1");
    await provider.logActivity("Created Evidence case \"Login\"");
    const rows = host.rows("SELECT id, user_email, timestamp, data FROM activity_log ORDER BY id = 'e1' DESC");
    expect(rows[0]).toEqual({
      id: "e1",
      user_email: "local-guest",
      timestamp: "2026-03-01T12:00:00.000Z",
      data: '{"id":"e1","message":"Generated \\"Checkout\\"","timestamp":"2026-03-01T12:00:00.000Z","suiteId":"suite-1"}',
    });
    const second = JSON.parse(String(rows[1].data));
    expect(Object.keys(second)).toEqual(["id", "message", "timestamp"]);
    expect(second.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  test("logging an existing id again replaces the entry and gives it the current time", async () => {
    const provider = host.provider({ now: tickingClock() });
    await provider.logActivity("Generated \"A\"", "s", "same");
    await provider.logActivity("Other", undefined, "other");
    await provider.logActivity("Generated \"B\"", "s", "same");
    const { entries } = await provider.listActivity();
    expect(entries.map((e) => [e.id, e.message])).toEqual([
      ["same", "Generated \"B\""],
      ["other", "Other"],
    ]);
    expect(entries[0].timestamp > entries[1].timestamp).toBe(true);
  });

  test("clearing removes the user's entries and stores the clear time for that user only", async () => {
    const alice = host.provider({ userKey: () => ALICE, now: () => "2026-04-01T00:00:00.000Z" });
    const bob = host.provider({ userKey: () => BOB });
    await alice.logActivity("A");
    await bob.logActivity("B");
    expect((await alice.listActivity()).clearedAt).toBeNull();
    await alice.clearActivity();
    expect(await alice.listActivity()).toEqual({ entries: [], clearedAt: "2026-04-01T00:00:00.000Z" });
    expect((await bob.listActivity()).entries).toHaveLength(1);
    expect((await bob.listActivity()).clearedAt).toBeNull();
  });
});

describe("settings and credentials", () => {
  test("without a row the defaults come back, filled from the credential store", async () => {
    host.credentials.set("local-guest/settings/gemini.apiKey", "g-key");
    const settings = await host.provider().getSettings();
    expect(settings).toEqual(settingsWith({ gemini: "g-key" }));
    expect(await host.provider().getJiraSettings()).toEqual(EMPTY_JIRA_SETTINGS);
  });

  test("saved settings keep their keys in the credential store, never in the row, and read back whole", async () => {
    const provider = host.provider({ userKey: () => ALICE });
    const settings = settingsWith({ anthropic: "sk-ant", openai: "sk-oai" });
    await provider.setSettings(settings);
    expect(host.rows("SELECT data FROM settings")[0].data).toBe(JSON.stringify(settingsWith({})));
    expect(Object.fromEntries(host.credentials)).toEqual({
      [`${ALICE}/settings/anthropic.apiKey`]: "sk-ant",
      [`${ALICE}/settings/openai.apiKey`]: "sk-oai",
    });
    expect(await host.provider({ userKey: () => ALICE }).getSettings()).toEqual(settings);
    expect((await host.provider({ userKey: () => BOB }).getSettings()).anthropic.apiKey).toBe("");
  });

  test("a locked keyring fails the read with its own text after one prompt, and nothing is written", async () => {
    await host.provider().setSettings(settingsWith({ anthropic: "sk-ant", openai: "sk-1" }));
    host.bridge.replies.set("credential_read", (args) => {
      throw new Error(`Couldn't read the credential ${String(args.entry)}: the keyring is locked`);
    });
    const before = host.bridge.calls.length;
    await expect(host.provider().getSettings()).rejects.toThrow("Your keyring is locked: unlock it to use your saved keys");
    const calls = host.bridge.calls.slice(before).map((c) => c.cmd);
    expect(calls.filter((cmd) => cmd.startsWith("credential_"))).toEqual(["credential_read"]);
    expect(host.credentials.get("local-guest/settings/openai.apiKey")).toBe("sk-1");
  });

  test("without a keyring the record reads with empty secrets, and a save keeps every other field but says the secrets were not kept", async () => {
    const noKeyring = (args: Record<string, unknown>) => {
      throw new Error(`Couldn't read the credential ${String(args.entry)}: no keyring is available (The name is not activatable)`);
    };
    for (const cmd of ["credential_read", "credential_write", "credential_delete"]) host.bridge.replies.set(cmd, noKeyring);
    const provider = host.provider();
    expect(await provider.getSettings()).toEqual(DEFAULT_SETTINGS);

    const ollama = { ...DEFAULT_SETTINGS, activeProvider: "ollama" as const, ollama: { host: "http://127.0.0.1:11434", model: "qwen" } };
    await provider.setSettings(ollama);
    expect(await provider.getSettings()).toEqual(ollama);

    await expect(provider.setSettings({ ...ollama, ...settingsWith({ openai: "sk-1" }), activeProvider: "openai" })).rejects.toThrow(
      "No keyring is available, so API keys and tokens can't be saved. Your other settings are saved.",
    );
    expect((await provider.getSettings()).activeProvider).toBe("openai");
    await provider.setJiraSettings({ ...EMPTY_JIRA_SETTINGS, baseUrl: "https://acme.example" });
    expect((await provider.getJiraSettings()).baseUrl).toBe("https://acme.example");
  });

  test("saving an empty key removes its entry", async () => {
    const provider = host.provider();
    await provider.setSettings(settingsWith({ openai: "sk-1", gemini: "g-1" }));
    await provider.setSettings(settingsWith({ gemini: "g-1" }));
    expect([...host.credentials.keys()]).toEqual(["local-guest/settings/gemini.apiKey"]);
    expect(host.bridge.calls.filter((c) => c.cmd === "credential_delete").map((c) => c.args.entry)).toContain(
      "local-guest/settings/openai.apiKey",
    );
  });

  test.each([
    {
      what: "settings",
      insert: "INSERT INTO settings (user_email, data) VALUES ('local-guest', $data)",
      record: settingsWith({ openai: "sk-old" }),
      read: (p: StorageProvider) => p.getSettings().then((s) => s.openai.apiKey),
      entry: "local-guest/settings/openai.apiKey",
      secret: "sk-old",
    },
    {
      what: "trello settings",
      insert: "INSERT INTO integration_settings (user_email, provider, data) VALUES ('local-guest', 'trello', $data)",
      record: { apiKey: "", token: "tr-old", boardId: "b1" },
      read: (p: StorageProvider) => p.getTrelloSettings().then((s) => s.token),
      entry: "local-guest/trello/token",
      secret: "tr-old",
    },
  ])("a $what row of an earlier version with a secret in it gives the secret, and the secret moves to the store", async ({ insert, record, read, entry, secret }) => {
    const provider = host.provider();
    await provider.isMigrated();
    host.db.run(insert, { $data: JSON.stringify(record) });
    expect(await read(provider)).toBe(secret);
    expect(host.credentials.get(entry)).toBe(secret);
    expect(host.rows("SELECT data FROM settings UNION ALL SELECT data FROM integration_settings").map((r) => r.data)).not.toEqual(
      expect.arrayContaining([expect.stringContaining(secret)]),
    );
    expect(await read(host.provider())).toBe(secret);
  });

  test.each([
    ["jira", (p: StorageProvider) => p.setJiraSettings({ baseUrl: "https://x", email: "a@b", apiToken: "j-tok", defaultProjectKey: "QA" }), (p: StorageProvider) => p.getJiraSettings(), ["local-guest/jira/apiToken"]],
    ["azure", (p: StorageProvider) => p.setAzureSettings({ organization: "o", project: "p", personalAccessToken: "pat" }), (p: StorageProvider) => p.getAzureSettings(), ["local-guest/azure/personalAccessToken"]],
    ["github", (p: StorageProvider) => p.setGithubSettings({ owner: "o", repo: "r", token: "ghp" }), (p: StorageProvider) => p.getGithubSettings(), ["local-guest/github/token"]],
    ["trello", (p: StorageProvider) => p.setTrelloSettings({ apiKey: "k", token: "t", boardId: "b" }), (p: StorageProvider) => p.getTrelloSettings(), ["local-guest/trello/apiKey", "local-guest/trello/token"]],
  ])("%s settings keep their secrets out of the row and read back whole", async (tracker, write, read, entries) => {
    const provider = host.provider();
    await write(provider);
    const [row] = host.rows("SELECT provider, data FROM integration_settings");
    expect(row.provider).toBe(tracker);
    for (const entry of entries) {
      const field = entry.split("/").at(-1)!;
      expect(JSON.parse(String(row.data))[field]).toBe("");
      expect(host.credentials.get(entry)).toBeTruthy();
    }
    const back = await read(host.provider());
    expect(host.rows("SELECT data FROM integration_settings")[0].data).toBe(row.data);
    expect(Object.values(back)).not.toContain("");
  });

  test("of two overlapping saves whose secrets land out of order, the row keeps the newer record", async () => {
    // Each save writes three entries; the first save's writes finish last.
    const releases: Array<() => void> = [];
    const credentials = {
      read: async () => null,
      write: () => new Promise<void>((resolve) => releases.push(resolve)),
    };
    const provider = new SqlStorageProvider({ load: () => loadSqlDatabase(DATABASE_URL), credentials, userKey: () => "local-guest" });
    await provider.isMigrated();
    const older = provider.setSettings({ ...settingsWith({ openai: "sk" }), openai: { apiKey: "sk", model: "gpt-4" } });
    const newer = provider.setSettings({ ...settingsWith({ openai: "sk" }), openai: { apiKey: "sk", model: "gpt-4o" } });
    await vi.waitFor(() => expect(releases).toHaveLength(6));
    releases.slice(3).forEach((release) => release());
    await newer;
    releases.slice(0, 3).forEach((release) => release());
    await older;
    expect(JSON.parse(String(host.rows("SELECT data FROM settings")[0].data)).openai.model).toBe("gpt-4o");
  });

  test("a credential-store failure fails the save and leaves the row unwritten", async () => {
    host.bridge.replies.set("credential_write", () => {
      throw new Error("Couldn't write the credential: the keyring is locked");
    });
    await expect(host.provider().setSettings(settingsWith({ openai: "sk" }))).rejects.toThrow("Your keyring is locked: unlock it to use your saved keys");
    expect(host.rows("SELECT * FROM settings")).toEqual([]);
  });

  test("a record read as stored is not completed with defaults", async () => {
    const provider = host.provider();
    await provider.isMigrated();
    host.db.run("INSERT INTO settings (user_email, data) VALUES ('local-guest', $data)", {
      $data: JSON.stringify({ activeProvider: "openai", openai: { apiKey: "", model: "m" } }),
    });
    expect(await provider.getSettings()).toEqual({ activeProvider: "openai", openai: { apiKey: "", model: "m" } });
  });
});

describe("the legacy-import flag", () => {
  test("is global and stays set", async () => {
    expect(await host.provider({ userKey: () => ALICE }).isMigrated()).toBe(false);
    await host.provider({ userKey: () => ALICE }).markMigrated();
    await host.provider({ userKey: () => ALICE }).markMigrated();
    expect(await host.provider({ userKey: () => BOB }).isMigrated()).toBe(true);
    expect(host.rows("SELECT * FROM app_meta WHERE key != 'schema_fingerprint'")).toEqual([{ key: "local_storage_migrated", value: "true" }]);
  });
});
