import schema from "./schema.json";

export const DATABASE_URL = "sqlite:tevarion.db";

// The tables, in the order they are created. The host's tests and the
// end-to-end tests read the same file.
export const TABLES: readonly string[] = schema.tables.map((table) => table.name);

// One CREATE TABLE IF NOT EXISTS per table; running them again changes nothing.
export function schemaStatements(): string[] {
  return schema.tables.map((table) => `CREATE TABLE IF NOT EXISTS ${table.name} (\n  ${table.columns.join(",\n  ")}\n)`);
}

// Each list reads one user's rows newest (or oldest) first; with an index on
// the user and the sort column SQLite reads them in order instead of sorting
// whole records. Created after the migration, which may add the user column.
export function indexStatements(): string[] {
  return schema.indexes.map((index) => `CREATE INDEX IF NOT EXISTS ${index.name} ON ${index.table} (${index.columns.join(", ")})`);
}

// What the suite lists read in place of whole records, made by SQLite from a
// record's JSON text (a parameter such as "$6", or the data column) whenever
// the record is written, so it cannot drift from the record. Cases become
// [id, title] pairs; a text that is no JSON gives NULL, and readers then fall
// back to the records themselves. json() keeps nested JSON from being quoted
// as text, which a CASE does in some SQLite versions.
export function suiteSummarySql(record: string): string {
  return schema.suiteSummary.replaceAll("{record}", record);
}

// Rows written before suites had summaries get theirs at open; the partial
// index finds them without reading every record.
export const SUITE_SUMMARY_BACKFILL = [
  "CREATE INDEX IF NOT EXISTS test_suites_without_summary ON test_suites (id) WHERE summary IS NULL",
  `UPDATE test_suites SET summary = ${suiteSummarySql("data")} WHERE summary IS NULL`,
] as const;

// What the run figures read in place of whole runs, made the same way: the
// record with each result cut to a [result, executedAt] pair. A result that
// is no object gives a null pair, and results that are no object give null,
// so readers fall back to the records, which name the fault.
export function runSummarySql(record: string): string {
  return schema.runSummary.replaceAll("{record}", record);
}

// A summary is never older than its record: whoever changes the record (an
// older version, a plain UPDATE), SQLite drops the summary with it, and
// readers then count from the records until the next open makes it again.
// Dropped, not made here: the connection distrusts the schema, so a trigger
// may not call the JSON functions.
export const RUN_SUMMARY_TRIGGER =
  "CREATE TRIGGER IF NOT EXISTS execution_runs_summary_follows_data AFTER UPDATE OF data ON execution_runs BEGIN UPDATE execution_runs SET summary = NULL WHERE id = NEW.id; END";

// Made by the save right after the record (the trigger has just dropped it).
export const RUN_SUMMARY_UPDATE = `UPDATE execution_runs SET summary = ${runSummarySql("data")} WHERE id = $1 AND user_email = $2`;

// Summaries written before the trigger may be stale (an older version
// changed the record after this one summarised it): made again once, when
// the file is brought up to date.
export const RUN_SUMMARY_RECOMPUTE = `UPDATE execution_runs SET summary = ${runSummarySql("data")}`;

export const RUN_SUMMARY_BACKFILL = [
  "CREATE INDEX IF NOT EXISTS execution_runs_without_summary ON execution_runs (id) WHERE summary IS NULL",
  `UPDATE execution_runs SET summary = ${runSummarySql("data")} WHERE summary IS NULL`,
] as const;

// Tables of earlier versions that predate the user column.
export const TABLES_GAINING_USER_COLUMN = ["test_suites", "activity_log"] as const;

export const SETTINGS_CONVERSION = [
  "CREATE TABLE IF NOT EXISTS settings_v2 (user_email TEXT PRIMARY KEY, data TEXT NOT NULL)",
  "INSERT INTO settings_v2 (user_email, data) SELECT 'local-guest', data FROM settings WHERE id = 1",
  "DROP TABLE settings",
  "ALTER TABLE settings_v2 RENAME TO settings",
] as const;

// Raise with any change to the open's steps in the storage provider that the
// statements above do not show (a new ALTER, a new conversion).
const MIGRATION_STEPS_REVISION = 3;

// A short text for everything the open runs to bring a file up to date, kept
// in the file once it has run, so that later page loads of the same file skip
// some twenty-five round trips to the host.
export function schemaFingerprint(): string {
  const text = [
    String(MIGRATION_STEPS_REVISION),
    ...schemaStatements(),
    ...SETTINGS_CONVERSION,
    ...TABLES_GAINING_USER_COLUMN,
    ...indexStatements(),
    ...SUITE_SUMMARY_BACKFILL,
    RUN_SUMMARY_TRIGGER,
    RUN_SUMMARY_RECOMPUTE,
    ...RUN_SUMMARY_BACKFILL,
  ].join("\n");
  // FNV-1a.
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0).toString(16).padStart(8, "0");
}
