import type { EvidenceFileStore } from "./evidence-file-store";

const DATABASE = "tevarion-evidence";
const STORE = "files";

function failure(error: DOMException | null | undefined, fallback: string): Error {
  return error ?? new Error(fallback);
}

function open(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = indexedDB.open(DATABASE, 1);
    } catch (error) {
      reject(error instanceof Error ? error : new Error("Failed to open evidence database."));
      return;
    }
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(failure(request.error, "Failed to open evidence database."));
  });
}

async function run<T>(mode: IDBTransactionMode, act: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const db = await open();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = db.transaction(STORE, mode);
      const request = act(transaction.objectStore(STORE));
      // A write counts only once its transaction has committed.
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(failure(request.error ?? transaction.error, "Evidence file operation failed."));
      transaction.onabort = () => reject(failure(transaction.error, "Evidence file operation failed."));
    });
  } finally {
    db.close();
  }
}

export const idbFileStore: EvidenceFileStore = {
  async write(id, blob) {
    await run("readwrite", (store) => store.put(blob, id));
  },
  async read(id) {
    const value = await run<unknown>("readonly", (store) => store.get(id));
    if (!(value instanceof Blob)) throw new Error("Evidence file not found.");
    return value;
  },
  async remove(id) {
    await run("readwrite", (store) => store.delete(id));
  },
  async getObjectUrl(id) {
    return URL.createObjectURL(await this.read(id));
  },
};
