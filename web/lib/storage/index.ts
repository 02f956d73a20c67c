export { getStorageProvider } from "./provider";
export type { ActivityEntry, ActivityLog, StorageProvider } from "./types";
export {
  clearActivity,
  clearActivityCache,
  ensureActivityLoaded,
  getActivityCache,
  logActivity,
  reloadActivityLog,
  subscribeActivityLog,
} from "./activity";
export { readLegacyData, runLegacyImport } from "./legacy";
