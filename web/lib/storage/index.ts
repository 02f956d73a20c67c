export { createStorageProvider, type StorageContext } from "./provider";
export type { ActivityEntry, ActivityLog, StorageProvider } from "./types";
export { readLegacyData, runLegacyImport } from "./legacy";
