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

// Tables of earlier versions that predate the user column.
export const TABLES_GAINING_USER_COLUMN = ["test_suites", "activity_log"] as const;

export const SETTINGS_CONVERSION = [
  "CREATE TABLE IF NOT EXISTS settings_v2 (user_email TEXT PRIMARY KEY, data TEXT NOT NULL)",
  "INSERT INTO settings_v2 (user_email, data) SELECT 'local-guest', data FROM settings WHERE id = 1",
  "DROP TABLE settings",
  "ALTER TABLE settings_v2 RENAME TO settings",
] as const;
