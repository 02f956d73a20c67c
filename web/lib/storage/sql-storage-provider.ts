import { z } from "zod";
import { errorMessage, schemaIssueText } from "@/lib/error-message";
import { readStoredRunSummary } from "@/lib/executions/read-stored-run";
import { readStoredRuns, storedExecutionRunCheck } from "@/lib/executions/stored-runs";
import type { TestSuite } from "@/lib/generation/types";
import {
  DEFAULT_SETTINGS,
  EMPTY_AZURE_SETTINGS,
  EMPTY_GITHUB_SETTINGS,
  EMPTY_JIRA_SETTINGS,
  EMPTY_TRELLO_SETTINGS,
  type AppSettings,
} from "@/lib/settings/settings";
import { summarizeRun, type ExecutionRun, type ExecutionRunSummary } from "@/lib/types/execution";
import { evidenceCaseSchema, evidenceItemSchema, type EvidenceCase, type EvidenceItem } from "@/lib/types/evidence";
import {
  knowledgeArticleSchema,
  knowledgeCategorySchema,
  type KnowledgeArticle,
  type KnowledgeCategory,
} from "@/lib/types/knowledge";
import type { CredentialStore } from "./credential-store";
import {
  RUN_SUMMARY_BACKFILL,
  RUN_SUMMARY_RECOMPUTE,
  RUN_SUMMARY_TRIGGER,
  RUN_SUMMARY_UPDATE,
  SETTINGS_CONVERSION,
  SUITE_SUMMARY_BACKFILL,
  TABLES_GAINING_USER_COLUMN,
  indexStatements,
  schemaFingerprint,
  schemaStatements,
  suiteSummarySql,
} from "./schema";
import { openReopening } from "./reopening-database";
import { fillSecrets, secretFields, secretsInRow, storeSecrets, type SecretRecord } from "./secrets";
import type { SqlDatabase, SqlValue } from "./sql-bridge";
import {
  completeStoredSuite,
  storedSettingsSchema,
  readStoredSummary,
  storedTestSuiteCheck,
} from "./stored-records";
import {
  activityEntrySchema,
  buildActivityEntry,
  nowIso,
  summarizeSuite,
  type ActivityLog,
  type StorageProvider,
  type TestSuiteSummary,
  type TrackerId,
} from "./types";

export const ACTIVITY_RETENTION = 30;

const CLEARED_AT_PREFIX = "activity_cleared_at:";

export interface SqlStorageDependencies {
  load(): Promise<SqlDatabase>;
  // The folder of the database file, named when it refuses changes.
  folder?: () => Promise<string>;
  credentials: CredentialStore;
  userKey: () => string;
  now?: () => string;
}

const dataRow = z.object({ data: z.string() });
type DataRow = z.infer<typeof dataRow>;
const valueRow = z.object({ value: z.string().nullable() });
const idRow = z.object({ id: z.string() });
const columnRow = z.object({ name: z.string() });

// A row whose text is not JSON, or not a record of its table, fails the
// operation that reads it, naming the table, rather than handing the page
// half a list or a record that breaks it later. The record is handed on as
// stored: members this version does not know are kept for the next write.
// What a row's record is checked with.
type RecordCheck<T> = Pick<z.ZodType<T>, "safeParse">;

function parseData<T>(table: string, schema: RecordCheck<T>, text: string): T {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new Error(`A row of ${table} holds data that is not valid JSON: ${errorMessage(error)}`);
  }
  const checked = schema.safeParse(value);
  if (!checked.success) throw new Error(`A row of ${table} does not hold a valid record: ${schemaIssueText(checked.error)}`);
  return value as T;
}

function parseRows<T>(table: string, schema: RecordCheck<T>, rows: DataRow[]): T[] {
  return rows.map((row) => parseData(table, schema, row.data));
}

const jsonDataRow = z.object({ data: z.unknown() });
// Checked by readStoredSummary.
const summaryRow = z.object({ summary: z.unknown() });

// Large lists read their records as values the host puts in one reply, which
// the page parses once. A record that is no valid JSON fails that read; the
// plain read then names the row's fault as every list does.
async function selectRecords<T>(db: SqlDatabase, table: string, schema: RecordCheck<T>, query: string, values: SqlValue[]): Promise<T[]> {
  let records: unknown[];
  try {
    records = (await db.select(query, values, jsonDataRow, { json: ["data"] })).map((row) => row.data);
  } catch {
    return parseRows(table, schema, await db.select(query, values, dataRow));
  }
  return records.map((value) => {
    const checked = schema.safeParse(value);
    if (!checked.success) throw new Error(`A row of ${table} does not hold a valid record: ${schemaIssueText(checked.error)}`);
    return value as T;
  });
}

// Summaries are read as values spliced into the reply. A row without one, or
// with one the reader is not sure of, sends the read to the whole records,
// which name a faulty row's fault as their own list does.
async function selectSummaries<T>(
  db: SqlDatabase,
  query: string,
  values: SqlValue[],
  read: (value: unknown) => T | undefined,
  fromRecords: () => Promise<T[]>,
): Promise<T[]> {
  try {
    const rows = await db.select(query, values, summaryRow, { json: ["summary"] });
    return rows.map((row) => {
      const summary = read(row.summary);
      if (!summary) throw new Error("A summary that is not one");
      return summary;
    });
  } catch {
    return fromRecords();
  }
}

const SCHEMA_FINGERPRINT_KEY = "schema_fingerprint";

// The fingerprint the file was last brought up to date with; none in a new
// file, whose app_meta table does not exist yet.
async function storedFingerprint(db: SqlDatabase): Promise<string | null> {
  try {
    const [row] = await db.select("SELECT value FROM app_meta WHERE key = $1", [SCHEMA_FINGERPRINT_KEY], valueRow);
    return row?.value ?? null;
  } catch {
    return null;
  }
}

// A file that already went through these steps needs only the summaries of
// rows an older version wrote meanwhile (an older version leaves the
// fingerprint as it is). Both are asked at once, so an open costs one round
// trip; in a file that is not up to date the summaries may fail to be made,
// and the steps below make them.
async function createAndMigrate(db: SqlDatabase): Promise<void> {
  const fingerprint = schemaFingerprint();
  const backfill = (statement: string) =>
    db.execute(statement).then(
      () => true,
      () => false,
    );
  const [stored, suitesBackfilled, runsBackfilled] = await Promise.all([
    storedFingerprint(db),
    backfill(SUITE_SUMMARY_BACKFILL[1]),
    backfill(RUN_SUMMARY_BACKFILL[1]),
  ]);
  if (stored === fingerprint && suitesBackfilled && runsBackfilled) return;
  for (const statement of schemaStatements()) await db.execute(statement);

  const settingsColumns = await db.select("PRAGMA table_info(settings)", [], columnRow);
  if (settingsColumns.some((column) => column.name === "id")) {
    for (const statement of SETTINGS_CONVERSION) await db.execute(statement);
  }
  for (const table of TABLES_GAINING_USER_COLUMN) {
    const columns = await db.select(`PRAGMA table_info(${table})`, [], columnRow);
    if (columns.length > 0 && !columns.some((column) => column.name === "user_email")) {
      await db.execute(`ALTER TABLE ${table} ADD COLUMN user_email TEXT NOT NULL DEFAULT 'local-guest'`);
    }
  }
  for (const table of ["test_suites", "execution_runs"]) {
    const columns = await db.select(`PRAGMA table_info(${table})`, [], columnRow);
    if (!columns.some((column) => column.name === "summary")) await db.execute(`ALTER TABLE ${table} ADD COLUMN summary TEXT`);
  }
  for (const statement of indexStatements()) await db.execute(statement);
  for (const statement of [RUN_SUMMARY_TRIGGER, RUN_SUMMARY_RECOMPUTE]) await db.execute(statement);
  for (const statement of [...SUITE_SUMMARY_BACKFILL, ...RUN_SUMMARY_BACKFILL]) await db.execute(statement);
  await db.execute("INSERT INTO app_meta (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [
    SCHEMA_FINGERPRINT_KEY,
    fingerprint,
  ]);
}

const EMPTY_TRACKER_SETTINGS = {
  jira: EMPTY_JIRA_SETTINGS,
  azure: EMPTY_AZURE_SETTINGS,
  github: EMPTY_GITHUB_SETTINGS,
  trello: EMPTY_TRELLO_SETTINGS,
} as const;

export class SqlStorageProvider implements StorageProvider {
  private opened: Promise<SqlDatabase> | undefined;
  // Per settings record and user: the newest save that asked to write its row,
  // and the newest whose row write has been sent.
  private readonly rowSaves = new Map<string, { asked: number; sent: number }>();
  private readonly userKey: () => string;
  private readonly now: () => string;

  constructor(private readonly deps: SqlStorageDependencies) {
    this.userKey = deps.userKey;
    this.now = deps.now ?? nowIso;
  }

  // Opened once per page load; a failed open is tried again by the next
  // operation (a Retry), since its cause may have gone.
  private db(): Promise<SqlDatabase> {
    const opening = (this.opened ??= openReopening({
      load: this.deps.load,
      prepare: createAndMigrate,
      current: async (db) => (await storedFingerprint(db)) === schemaFingerprint(),
      folder: this.deps.folder ?? (async () => "the workspace folder"),
    }));
    opening.catch(() => {
      if (this.opened === opening) this.opened = undefined;
    });
    return opening;
  }

  // The user is read when the operation is called, not when the open is done.
  private async session(): Promise<[SqlDatabase, string]> {
    const user = this.userKey();
    return [await this.db(), user];
  }

  // Settings rows: secrets go to the credential store, the row keeps "".

  private async readSecretRecord<T>(
    record: SecretRecord,
    select: (db: SqlDatabase, user: string) => Promise<DataRow[]>,
    write: (db: SqlDatabase, user: string, json: string) => Promise<unknown>,
    fallback: T,
  ): Promise<T> {
    const [db, user] = await this.session();
    const fields = secretFields(record, user);
    const rows = await select(db, user);
    let value: T = fallback;
    if (rows.length > 0) {
      value = parseData(record === "settings" ? "settings" : "integration_settings", storedSettingsSchema, rows[0].data) as T;
      // A row of an earlier version: move its secrets out before anything else.
      const legacy = secretsInRow(value, fields);
      if (legacy) {
        await Promise.all(legacy.found.map(([field, secret]) => this.deps.credentials.write(field.entry, secret)));
        await write(db, user, JSON.stringify(legacy.row));
      }
    }
    return fillSecrets(value, fields, this.deps.credentials);
  }

  private async writeSecretRecord<T>(
    record: SecretRecord,
    value: T,
    write: (db: SqlDatabase, user: string, json: string) => Promise<unknown>,
  ): Promise<void> {
    const user = this.userKey();
    const turn = this.askRowSave(record, user);
    const db = await this.db();
    const { row, unsaved } = await storeSecrets(value, secretFields(record, user), this.deps.credentials);
    await this.sendRowSave(record, user, turn, () => write(db, user, JSON.stringify(row)));
    if (unsaved) throw unsaved;
  }

  private askRowSave(record: SecretRecord, user: string): number {
    const key = `${record}\u0000${user}`;
    const saves = this.rowSaves.get(key) ?? { asked: 0, sent: 0 };
    saves.asked++;
    this.rowSaves.set(key, saves);
    return saves.asked;
  }

  // The credential writes of overlapping saves may finish out of order (a
  // queued write that a newer one overtakes waits for the newer one), so an
  // older save can reach its row after a newer one: it is then dropped, and
  // the row keeps the newest record.
  private async sendRowSave(record: SecretRecord, user: string, turn: number, write: () => Promise<unknown>): Promise<void> {
    const saves = this.rowSaves.get(`${record}\u0000${user}`);
    if (!saves || saves.sent > turn) return;
    saves.sent = turn;
    await write();
  }

  private static selectSettings(db: SqlDatabase, user: string) {
    return db.select("SELECT data FROM settings WHERE user_email = $1", [user], dataRow);
  }

  private static writeSettings(db: SqlDatabase, user: string, json: string) {
    return db.execute(
      "INSERT INTO settings (user_email, data) VALUES ($1, $2) ON CONFLICT(user_email) DO UPDATE SET data = excluded.data",
      [user, json],
    );
  }

  private static selectTracker(tracker: TrackerId) {
    return (db: SqlDatabase, user: string) =>
      db.select(`SELECT data FROM integration_settings WHERE user_email = $1 AND provider = '${tracker}'`, [user], dataRow);
  }

  private static writeTracker(tracker: TrackerId) {
    return (db: SqlDatabase, user: string, json: string) =>
      db.execute(
        `INSERT INTO integration_settings (user_email, provider, data) VALUES ($1, '${tracker}', $2) ON CONFLICT(user_email, provider) DO UPDATE SET data = excluded.data`,
        [user, json],
      );
  }

  private getTracker<T>(tracker: TrackerId): Promise<T> {
    return this.readSecretRecord<T>(
      tracker,
      SqlStorageProvider.selectTracker(tracker),
      SqlStorageProvider.writeTracker(tracker),
      EMPTY_TRACKER_SETTINGS[tracker] as T,
    );
  }

  private setTracker<T>(tracker: TrackerId, value: T): Promise<void> {
    return this.writeSecretRecord(tracker, value, SqlStorageProvider.writeTracker(tracker));
  }

  getSettings() {
    return this.readSecretRecord<AppSettings>(
      "settings",
      SqlStorageProvider.selectSettings,
      SqlStorageProvider.writeSettings,
      DEFAULT_SETTINGS,
    );
  }

  setSettings(settings: AppSettings) {
    return this.writeSecretRecord("settings", settings, SqlStorageProvider.writeSettings);
  }

  getJiraSettings = () => this.getTracker<typeof EMPTY_JIRA_SETTINGS>("jira");
  setJiraSettings = (value: typeof EMPTY_JIRA_SETTINGS) => this.setTracker("jira", value);
  getAzureSettings = () => this.getTracker<typeof EMPTY_AZURE_SETTINGS>("azure");
  setAzureSettings = (value: typeof EMPTY_AZURE_SETTINGS) => this.setTracker("azure", value);
  getGithubSettings = () => this.getTracker<typeof EMPTY_GITHUB_SETTINGS>("github");
  setGithubSettings = (value: typeof EMPTY_GITHUB_SETTINGS) => this.setTracker("github", value);
  getTrelloSettings = () => this.getTracker<typeof EMPTY_TRELLO_SETTINGS>("trello");
  setTrelloSettings = (value: typeof EMPTY_TRELLO_SETTINGS) => this.setTracker("trello", value);

  // Test suites.

  async listTestSuites(): Promise<TestSuite[]> {
    const [db, user] = await this.session();
    const query = "SELECT data FROM test_suites WHERE user_email = $1 ORDER BY created_at DESC";
    return (await selectRecords(db, "test_suites", storedTestSuiteCheck, query, [user])) as TestSuite[];
  }

  async listTestSuiteSummaries(): Promise<TestSuiteSummary[]> {
    const [db, user] = await this.session();
    return selectSummaries(db, "SELECT summary FROM test_suites WHERE user_email = $1 ORDER BY created_at DESC", [user], readStoredSummary, async () =>
      (await this.listTestSuites()).map((suite) => summarizeSuite(completeStoredSuite(suite))),
    );
  }

  // Read as the lists read theirs: a suite of ten thousand cases is parsed
  // once in the page, not sent as a text and parsed again.
  async getTestSuite(id: string): Promise<TestSuite | undefined> {
    const [db, user] = await this.session();
    const query = "SELECT data FROM test_suites WHERE id = $1 AND user_email = $2";
    const [suite] = await selectRecords(db, "test_suites", storedTestSuiteCheck, query, [id, user]);
    return suite as TestSuite | undefined;
  }

  // Ids are global keys: a save whose id belongs to another user's row
  // leaves that row as it is (every upsert here does the same).
  async saveTestSuite(suite: TestSuite): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      `INSERT INTO test_suites (id, user_email, feature_name, module, created_at, data, summary) VALUES ($1, $2, $3, $4, $5, $6, ${suiteSummarySql("$6")}) ON CONFLICT(id) DO UPDATE SET feature_name = excluded.feature_name, module = excluded.module, data = excluded.data, summary = excluded.summary WHERE test_suites.user_email = excluded.user_email`,
      [suite.id, user, suite.featureName, suite.module ?? null, suite.createdAt, JSON.stringify(suite)],
    );
  }

  async updateTestSuite(id: string, change: (suite: TestSuite) => TestSuite): Promise<TestSuite | undefined> {
    const [db, user] = await this.session();
    const rows = await db.select("SELECT data FROM test_suites WHERE id = $1 AND user_email = $2", [id, user], dataRow);
    if (rows.length === 0) return undefined;
    const next = change(completeStoredSuite(parseData("test_suites", storedTestSuiteCheck, rows[0].data) as TestSuite));
    await db.execute(`UPDATE test_suites SET feature_name = $1, module = $2, data = $3, summary = ${suiteSummarySql("$3")} WHERE id = $4 AND user_email = $5`, [
      next.featureName,
      next.module ?? null,
      JSON.stringify(next),
      id,
      user,
    ]);
    return next;
  }

  async removeTestSuite(id: string): Promise<void> {
    const [db, user] = await this.session();
    await db.execute("DELETE FROM test_suites WHERE id = $1 AND user_email = $2", [id, user]);
  }

  // Activity.

  async listActivity(): Promise<ActivityLog> {
    const [db, user] = await this.session();
    const rows = await db.select("SELECT data FROM activity_log WHERE user_email = $1 ORDER BY timestamp DESC", [user], dataRow);
    const entries = parseRows("activity_log", activityEntrySchema, rows);
    const cleared = await db.select("SELECT value FROM app_meta WHERE key = $1", [CLEARED_AT_PREFIX + user], valueRow);
    return { entries, clearedAt: cleared.length > 0 ? cleared[0].value : null };
  }

  // Keeps the user's newest entries only; the one just logged counts.
  async logActivity(message: string, suiteId?: string, id?: string): Promise<void> {
    const [db, user] = await this.session();
    const entry = buildActivityEntry(message, this.now(), suiteId, id);
    await db.execute("INSERT INTO activity_log (id, user_email, timestamp, data) VALUES ($1, $2, $3, $4) ON CONFLICT(id) DO UPDATE SET timestamp = excluded.timestamp, data = excluded.data WHERE activity_log.user_email = excluded.user_email", [
      entry.id,
      user,
      entry.timestamp,
      JSON.stringify(entry),
    ]);
    const beyond = await db.select(
      "SELECT id FROM activity_log WHERE user_email = $1 ORDER BY timestamp DESC LIMIT -1 OFFSET $2",
      [user, ACTIVITY_RETENTION],
      idRow,
    );
    for (const row of beyond) await db.execute("DELETE FROM activity_log WHERE id = $1", [row.id]);
  }

  async clearActivity(): Promise<void> {
    const [db, user] = await this.session();
    await db.execute("DELETE FROM activity_log WHERE user_email = $1", [user]);
    await db.execute("INSERT INTO app_meta (key, value) VALUES ($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", [
      CLEARED_AT_PREFIX + user,
      this.now(),
    ]);
  }

  // Execution runs: updated_at is the time of the save, not a field of the run.

  async listExecutionRuns(suiteId?: string): Promise<ExecutionRun[]> {
    const [db, user] = await this.session();
    return suiteId === undefined
      ? selectRecords(db, "execution_runs", storedExecutionRunCheck, "SELECT data FROM execution_runs WHERE user_email = $1 ORDER BY updated_at DESC", [user])
      : selectRecords(
          db,
          "execution_runs",
          storedExecutionRunCheck,
          "SELECT data FROM execution_runs WHERE user_email = $1 AND suite_id = $2 ORDER BY updated_at DESC",
          [user, suiteId],
        );
  }

  async listExecutionRunSummaries(): Promise<ExecutionRunSummary[]> {
    const [db, user] = await this.session();
    return selectSummaries(db, "SELECT summary FROM execution_runs WHERE user_email = $1 ORDER BY updated_at DESC", [user], readStoredRunSummary, async () =>
      readStoredRuns(await this.listExecutionRuns()).map(summarizeRun),
    );
  }

  async saveExecutionRun(run: ExecutionRun): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      "INSERT INTO execution_runs (id, user_email, suite_id, updated_at, data) VALUES ($1, $2, $3, $4, $5) ON CONFLICT(id) DO UPDATE SET suite_id = excluded.suite_id, updated_at = excluded.updated_at, data = excluded.data WHERE execution_runs.user_email = excluded.user_email",
      [run.id, user, run.suiteId, this.now(), JSON.stringify(run)],
    );
    // Should this fail, the summary stays empty and readers use the record.
    await db.execute(RUN_SUMMARY_UPDATE, [run.id, user]);
  }

  async removeExecutionRun(id: string): Promise<void> {
    await this.remove("execution_runs", id);
  }

  // Evidence.

  async listEvidenceCases(): Promise<EvidenceCase[]> {
    return this.list("evidence_cases", evidenceCaseSchema, "SELECT data FROM evidence_cases WHERE user_email = $1 ORDER BY updated_at DESC");
  }

  async saveEvidenceCase(evidenceCase: EvidenceCase): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      "INSERT INTO evidence_cases (id, user_email, updated_at, data) VALUES ($1, $2, $3, $4) ON CONFLICT(id) DO UPDATE SET updated_at = excluded.updated_at, data = excluded.data WHERE evidence_cases.user_email = excluded.user_email",
      [evidenceCase.id, user, evidenceCase.updatedAt, JSON.stringify(evidenceCase)],
    );
  }

  async removeEvidenceCase(id: string): Promise<void> {
    await this.remove("evidence_cases", id);
  }

  async listEvidenceItems(): Promise<EvidenceItem[]> {
    return this.list("evidence_items", evidenceItemSchema, "SELECT data FROM evidence_items WHERE user_email = $1 ORDER BY created_at DESC");
  }

  async saveEvidenceItem(item: EvidenceItem): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      "INSERT INTO evidence_items (id, user_email, created_at, data) VALUES ($1, $2, $3, $4) ON CONFLICT(id) DO UPDATE SET data = excluded.data WHERE evidence_items.user_email = excluded.user_email",
      [item.id, user, item.createdAt, JSON.stringify(item)],
    );
  }

  async removeEvidenceItem(id: string): Promise<void> {
    await this.remove("evidence_items", id);
  }

  // Knowledge.

  async listKnowledgeArticles(): Promise<KnowledgeArticle[]> {
    return this.list(
      "knowledge_articles",
      knowledgeArticleSchema,
      "SELECT data FROM knowledge_articles WHERE user_email = $1 ORDER BY updated_at DESC",
    );
  }

  async saveKnowledgeArticle(article: KnowledgeArticle): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      "INSERT INTO knowledge_articles (id, user_email, updated_at, data) VALUES ($1, $2, $3, $4) ON CONFLICT(id) DO UPDATE SET updated_at = excluded.updated_at, data = excluded.data WHERE knowledge_articles.user_email = excluded.user_email",
      [article.id, user, article.updatedAt, JSON.stringify(article)],
    );
  }

  async removeKnowledgeArticle(id: string): Promise<void> {
    await this.remove("knowledge_articles", id);
  }

  async listKnowledgeCategories(): Promise<KnowledgeCategory[]> {
    return this.list(
      "knowledge_categories",
      knowledgeCategorySchema,
      "SELECT data FROM knowledge_categories WHERE user_email = $1 ORDER BY created_at ASC",
    );
  }

  async saveKnowledgeCategory(category: KnowledgeCategory): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(
      "INSERT INTO knowledge_categories (id, user_email, created_at, data) VALUES ($1, $2, $3, $4) ON CONFLICT(id) DO UPDATE SET data = excluded.data WHERE knowledge_categories.user_email = excluded.user_email",
      [category.id, user, category.createdAt, JSON.stringify(category)],
    );
  }

  async removeKnowledgeCategory(id: string): Promise<void> {
    await this.remove("knowledge_categories", id);
  }

  // The legacy-import flag, global for the whole database.

  async isMigrated(): Promise<boolean> {
    const db = await this.db();
    const rows = await db.select("SELECT value FROM app_meta WHERE key = 'local_storage_migrated'", [], valueRow);
    return rows.length > 0 && rows[0].value === "true";
  }

  async markMigrated(): Promise<void> {
    const db = await this.db();
    await db.execute(
      "INSERT INTO app_meta (key, value) VALUES ('local_storage_migrated', 'true') ON CONFLICT(key) DO UPDATE SET value = 'true'",
    );
  }

  private async list<T>(table: string, schema: z.ZodType<T>, query: string): Promise<T[]> {
    const [db, user] = await this.session();
    return parseRows(table, schema, await db.select(query, [user], dataRow));
  }

  // Table names here are the fixed ones of this file, never record contents.
  private async remove(table: string, id: string): Promise<void> {
    const [db, user] = await this.session();
    await db.execute(`DELETE FROM ${table} WHERE id = $1 AND user_email = $2`, [id, user]);
  }
}
