import { createStorageProvider, type StorageProvider } from "@/lib/storage";
import { getCurrentUserKey } from "./session-store";

let chosen: StorageProvider | undefined;

// Chosen at the first call and kept for the page load; it reads the signed-in
// user's records, whoever that is at the time of each call.
export function getStorageProvider(): StorageProvider {
  chosen ??= createStorageProvider({ userKey: getCurrentUserKey });
  return chosen;
}
