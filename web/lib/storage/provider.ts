import { z } from "zod";
import { invoke, isDesktopHost } from "@/lib/host/bridge";
import { createCredentialStore } from "./credential-store";
import { HttpStorageProvider } from "./http-storage-provider";
import { DATABASE_URL } from "./schema";
import { loadSqlDatabase } from "./sql-bridge";
import { SqlStorageProvider } from "./sql-storage-provider";
import type { StorageProvider } from "./types";

export interface StorageContext {
  // Whose records every operation reads and writes, asked at each call.
  userKey: () => string;
}

const configFolder = () => invoke("plugin:path|resolve_directory", { directory: "AppConfig" }, { reply: z.string() });

// The desktop keeps records in SQLite through the host; a browser asks the
// web-mode server.
export function createStorageProvider({ userKey }: StorageContext): StorageProvider {
  return isDesktopHost()
    ? new SqlStorageProvider({ load: () => loadSqlDatabase(DATABASE_URL), folder: configFolder, credentials: createCredentialStore(), userKey })
    : new HttpStorageProvider({ userKey });
}
