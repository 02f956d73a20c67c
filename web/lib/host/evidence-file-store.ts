import { isDesktopHost } from "./bridge";

// Bytes of evidence items and attachments, keyed by the owning record's id.
export interface EvidenceFileStore {
  write(id: string, blob: Blob): Promise<void>;
  read(id: string): Promise<Blob>;
  remove(id: string): Promise<void>;
  getObjectUrl(id: string): Promise<string>;
}

let chosen: EvidenceFileStore | null = null;

// The chosen store's code loads on the first call; until it has loaded every
// operation waits for it, so callers get a store at once either way.
export function getEvidenceFileStore(): EvidenceFileStore {
  if (chosen) return chosen;
  const loading: Promise<EvidenceFileStore> = isDesktopHost()
    ? import("./desktop-file-store").then((module) => module.desktopFileStore)
    : import("./idb-file-store").then((module) => module.idbFileStore);
  chosen = {
    write: async (id, blob) => (await loading).write(id, blob),
    read: async (id) => (await loading).read(id),
    remove: async (id) => (await loading).remove(id),
    getObjectUrl: async (id) => (await loading).getObjectUrl(id),
  };
  return chosen;
}

// For tests that switch between the two modes.
export function resetEvidenceFileStoreForTests(): void {
  chosen = null;
}
