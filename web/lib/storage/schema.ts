export const DATABASE_URL = "sqlite:tevarion.db";

export const TABLES = [
  "settings",
  "integration_settings",
  "test_suites",
  "activity_log",
  "app_meta",
  "execution_runs",
  "evidence_cases",
  "evidence_items",
  "knowledge_articles",
  "knowledge_categories",
] as const;

export const SCHEMA = `
CREATE TABLE IF NOT EXISTS settings (
  user_email TEXT PRIMARY KEY,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS integration_settings (
  user_email TEXT NOT NULL,
  provider TEXT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (user_email, provider)
);
CREATE TABLE IF NOT EXISTS test_suites (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  feature_name TEXT NOT NULL,
  module TEXT,
  created_at TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS activity_log (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  timestamp TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS app_meta (
  key TEXT PRIMARY KEY,
  value TEXT
);
CREATE TABLE IF NOT EXISTS execution_runs (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  suite_id TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS evidence_cases (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  updated_at TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS evidence_items (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  created_at TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS knowledge_articles (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  updated_at TEXT NOT NULL,
  data TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS knowledge_categories (
  id TEXT PRIMARY KEY,
  user_email TEXT NOT NULL DEFAULT 'local-guest',
  created_at TEXT NOT NULL,
  data TEXT NOT NULL
);
`;

export function schemaStatements(): string[] {
  return SCHEMA.split(";")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

// Tables of earlier versions that predate the user column.
export const TABLES_GAINING_USER_COLUMN = ["test_suites", "activity_log"] as const;

export const SETTINGS_CONVERSION = [
  "CREATE TABLE IF NOT EXISTS settings_v2 (user_email TEXT PRIMARY KEY, data TEXT NOT NULL)",
  "INSERT INTO settings_v2 (user_email, data) SELECT 'local-guest', data FROM settings WHERE id = 1",
  "DROP TABLE settings",
  "ALTER TABLE settings_v2 RENAME TO settings",
] as const;
