import { ReadOnlyStorageError, sqliteCode } from "@/lib/stores/write-failure-text";
import type { SqlDatabase } from "./sql-bridge";

// Result codes after which the connection itself may be what fails: a file
// opened while its folder refused writes, or a disk that failed. A fresh
// connection is the only way to see that the cause has gone.
const READ_ONLY = 8;
const CONNECTION_FAULTS = new Set([READ_ONLY, 10, 14]);

const isConnectionFault = (error: unknown) => CONNECTION_FAULTS.has(sqliteCode(error) ?? -1);

export interface ReopeningOptions {
  load(): Promise<SqlDatabase>;
  // Brings the file up to date; fails when it cannot write.
  prepare(db: SqlDatabase): Promise<void>;
  // Whether the file is up to date already, so it can be read as it is.
  current(db: SqlDatabase): Promise<boolean>;
  // The folder to name when changes are refused.
  folder(): Promise<string>;
}

// A connection that is opened again after a read-only or I/O failure, and
// that opens a file it cannot write for reading, refusing changes plainly
// until a change finds the file writable again.
export async function openReopening(options: ReopeningOptions): Promise<SqlDatabase> {
  let db!: SqlDatabase;
  let readOnly = false;
  let stale = false;
  let reconnecting: Promise<void> | undefined;

  const connect = async (): Promise<void> => {
    db = await options.load();
    try {
      await options.prepare(db);
      readOnly = false;
      return;
    } catch (error) {
      if (!isConnectionFault(error)) throw error;
    }
    // The host keeps a connection across page loads: one opened while the
    // folder was read-only stays so until it is closed.
    await db.close?.();
    db = await options.load();
    try {
      await options.prepare(db);
      readOnly = false;
    } catch (error) {
      if (sqliteCode(error) !== READ_ONLY || !(await options.current(db))) throw error;
      readOnly = true;
    }
  };

  const reconnect = (): Promise<void> => {
    reconnecting ??= (async () => {
      try {
        await db.close?.();
        await connect();
        stale = false;
      } finally {
        reconnecting = undefined;
      }
    })();
    return reconnecting;
  };

  const guarded = async <T>(work: () => Promise<T>): Promise<T> => {
    if (reconnecting) await reconnecting;
    if (stale) await reconnect();
    try {
      return await work();
    } catch (error) {
      if (isConnectionFault(error)) stale = true;
      throw error;
    }
  };

  await connect();
  return {
    async execute(query, values) {
      if (readOnly) {
        await reconnect().catch(() => {});
        if (readOnly) throw new ReadOnlyStorageError(await options.folder());
      }
      return guarded(() => db.execute(query, values));
    },
    select: (query, values, row, selectOptions) => guarded(() => db.select(query, values, row, selectOptions)),
    close: () => db.close?.() ?? Promise.resolve(),
  };
}
