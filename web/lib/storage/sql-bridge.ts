import { invoke } from "@/lib/host/bridge";

export type SqlValue = string | number | null;

export interface SqlDatabase {
  // Resolves [rows affected, last inserted row id].
  execute(query: string, values?: SqlValue[]): Promise<[number, number]>;
  select<Row = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<Row[]>;
}

// The connection lives as long as the page load; it is never closed.
export async function loadSqlDatabase(connection: string): Promise<SqlDatabase> {
  const db = await invoke<string>("plugin:sql|load", { db: connection });
  return {
    execute: (query, values = []) => invoke<[number, number]>("plugin:sql|execute", { db, query, values }),
    select: <Row>(query: string, values: SqlValue[] = []) => invoke<Row[]>("plugin:sql|select", { db, query, values }),
  };
}
