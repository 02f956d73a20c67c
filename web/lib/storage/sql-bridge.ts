import { z } from "zod";
import { invoke } from "@/lib/host/bridge";

export type SqlValue = string | number | null;

export interface SqlDatabase {
  // Resolves [rows affected, last inserted row id].
  execute(query: string, values?: SqlValue[]): Promise<[number, number]>;
  // Rows keyed by column, each checked against the row's schema. Columns named
  // in `json` hold JSON text and arrive as the objects or arrays they hold.
  select<Row>(query: string, values: SqlValue[], row: z.ZodType<Row>, options?: { json?: string[] }): Promise<Row[]>;
  // Ends the host's connection, so the next load opens the file afresh.
  close?(): Promise<void>;
}

const executeReply = z.tuple([z.number(), z.number()]);

// The connection outlives the page load; it is closed only to be opened again.
export async function loadSqlDatabase(connection: string): Promise<SqlDatabase> {
  const db = await invoke("plugin:sql|load", { db: connection }, { reply: z.string() });
  return {
    execute: (query, values = []) => invoke("plugin:sql|execute", { db, query, values }, { reply: executeReply }),
    select: (query, values, row, options) =>
      invoke("plugin:sql|select", options?.json ? { db, query, values, jsonColumns: options.json } : { db, query, values }, { reply: z.array(row) }),
    close: () => invoke("plugin:sql|close", { db }).then(() => undefined),
  };
}
