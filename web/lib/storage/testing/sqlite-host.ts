// A stand-in for the desktop host in unit tests: the SQL plug-in's four
// commands run on a real SQLite (sql.js) and the credential commands on a
// map, behind the same bridge object the pages talk to. The database and the
// keyring outlive a provider, so a new provider is a new page load.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import initSqlJs, { type Database, type SqlValue } from "sql.js";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { createCredentialStore } from "../credential-store";
import { loadSqlDatabase } from "../sql-bridge";
import { SqlStorageProvider } from "../sql-storage-provider";
import { DATABASE_URL } from "../schema";
import { LOCAL_USER_KEY } from "../types";

const require = createRequire(import.meta.url);
// Handed over as bytes so no environment (node or a test DOM) fetches it.
const wasmBinary = readFileSync(require.resolve("sql.js/dist/sql-wasm.wasm"));
const sqlJs = initSqlJs({ wasmBinary: wasmBinary.buffer.slice(wasmBinary.byteOffset, wasmBinary.byteOffset + wasmBinary.byteLength) });

export interface SqliteHost {
  bridge: FakeBridge;
  db: Database;
  credentials: Map<string, string>;
  // Every statement the pages ran, with its values, in order.
  statements: Array<{ query: string; values: unknown[] }>;
  provider(options?: { userKey?: () => string; now?: () => string; folder?: () => Promise<string> }): SqlStorageProvider;
  rows(query: string, values?: SqlValue[]): Record<string, unknown>[];
  remove(): void;
}

function bindings(query: string, values: unknown[]): Record<string, SqlValue> {
  const named: Record<string, SqlValue> = {};
  for (const [, digits] of query.matchAll(/\$(\d+)/g)) {
    const position = Number(digits);
    if (position > values.length) throw new Error(`No value for parameter $${position}: ${values.length} values given`);
    named[`$${position}`] = values[position - 1] as SqlValue;
  }
  return named;
}

function run(db: Database, query: string, values: unknown[]): Record<string, unknown>[] {
  let statement;
  try {
    statement = db.prepare(query);
  } catch (error) {
    throw new Error(`error returned from database: ${(error as Error).message}`);
  }
  try {
    statement.bind(bindings(query, values));
    const rows: Record<string, unknown>[] = [];
    while (statement.step()) rows.push(statement.getAsObject());
    return rows;
  } catch (error) {
    throw new Error(`error returned from database: ${(error as Error).message}`);
  } finally {
    statement.free();
  }
}

export async function startSqliteHost(existing?: Uint8Array): Promise<SqliteHost> {
  const SQL = await sqlJs;
  const db = new SQL.Database(existing);
  const credentials = new Map<string, string>();
  const statements: SqliteHost["statements"] = [];
  const loaded = new Set<string>();
  const checkLoaded = (args: Record<string, unknown>) => {
    if (!loaded.has(String(args.db))) throw new Error(`database ${String(args.db)} not loaded`);
  };
  const bridge = installFakeBridge({
    "plugin:sql|load": (args) => {
      loaded.add(String(args.db));
      return args.db;
    },
    "plugin:sql|close": (args) => loaded.delete(String(args.db)),
    "plugin:sql|execute": (args) => {
      checkLoaded(args);
      const query = String(args.query);
      const values = (args.values as unknown[]) ?? [];
      statements.push({ query, values });
      run(db, query, values);
      const [[lastId]] = db.exec("SELECT last_insert_rowid()")[0].values;
      return [db.getRowsModified(), Number(lastId)];
    },
    "plugin:sql|select": (args) => {
      checkLoaded(args);
      const query = String(args.query);
      const values = (args.values as unknown[]) ?? [];
      statements.push({ query, values });
      const rows = run(db, query, values);
      const json = (args.jsonColumns as string[] | undefined) ?? [];
      for (const row of rows)
        for (const column of json) {
          const text = row[column];
          if (typeof text !== "string") continue;
          // As the host: one object or array, or the select fails.
          let value: unknown;
          try {
            value = JSON.parse(text);
          } catch {
            value = undefined;
          }
          if (typeof value !== "object" || value === null)
            throw new Error(`Couldn't read column ${column} as JSON: it does not hold one JSON object or array`);
          row[column] = value;
        }
      return rows;
    },
    credential_read: (args) => credentials.get(String(args.entry)) ?? null,
    credential_write: (args) => {
      credentials.set(String(args.entry), String(args.secret));
      return null;
    },
    credential_delete: (args) => {
      credentials.delete(String(args.entry));
      return null;
    },
  });
  return {
    bridge,
    db,
    credentials,
    statements,
    provider: (options = {}) =>
      new SqlStorageProvider({
        load: () => loadSqlDatabase(DATABASE_URL),
        credentials: createCredentialStore(),
        userKey: () => LOCAL_USER_KEY,
        ...options,
      }),
    rows: (query, values = []) => run(db, query, values),
    remove: () => {
      bridge.remove();
      db.close();
    },
  };
}
