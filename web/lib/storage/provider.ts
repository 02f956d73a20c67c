import { isDesktopHost } from "@/lib/host/bridge";
import { createCredentialStore } from "./credential-store";
import { HttpStorageProvider } from "./http-storage-provider";
import { DATABASE_URL } from "./schema";
import { loadSqlDatabase } from "./sql-bridge";
import { SqlStorageProvider } from "./sql-storage-provider";
import type { StorageProvider } from "./types";

let chosen: StorageProvider | undefined;

// Chosen at the first call and kept for the page load.
export function getStorageProvider(): StorageProvider {
  chosen ??= isDesktopHost()
    ? new SqlStorageProvider({ load: () => loadSqlDatabase(DATABASE_URL), credentials: createCredentialStore() })
    : new HttpStorageProvider();
  return chosen;
}
