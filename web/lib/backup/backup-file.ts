import { base64ToBytes } from "./base64";
import { InvalidFileDataError, isBackupData, NOT_A_BACKUP_TEXT, parseBackup, UNREADABLE_BACKUP_TEXT, type BackupData, type BackupFileList, type FileBytes } from "./backup";

// A chosen backup file, read and checked. The files' bytes are asked for one
// at a time while they are written.
export interface OpenedBackup {
  backup: BackupData;
  fileBytes?: FileBytes;
  close(): void;
}

type ToWorker = { type: "open"; file: Blob } | { type: "bytes"; id: number; list: BackupFileList; index: number };
type FromWorker =
  | { type: "opened"; backup: unknown }
  | { type: "failed"; text: string }
  | { type: "bytes"; id: number; bytes?: ArrayBuffer; error?: string; invalid?: boolean };

export interface BackupWorkerScope {
  onmessage: ((event: { data: ToWorker }) => void) | null;
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
}

export interface BackupWorker {
  onmessage: ((event: { data: FromWorker }) => void) | null;
  onerror: ((event: { preventDefault(): void }) => void) | null;
  postMessage(message: ToWorker): void;
  terminate(): void;
}

// Runs in the worker from its source text, so it uses nothing but its
// arguments and the worker's globals. Reading and parsing hundreds of
// megabytes takes seconds: here it never holds up the page. The page gets the
// records with each file's data left empty; the worker keeps the data and
// hands each file's decoded bytes over (transferred, not copied) when asked.
export function backupWorkerMain(
  scope: BackupWorkerScope,
  decode: (text: string) => Uint8Array<ArrayBuffer>,
  isBackup: (value: unknown) => boolean,
  texts: { unreadable: string; notABackup: string },
): void {
  const held: Record<string, (string | undefined)[]> = { evidenceFiles: [], knowledgeFiles: [] };
  const open = async (file: Blob) => {
    let value: Record<string, unknown>;
    try {
      value = JSON.parse(await file.text());
    } catch {
      scope.postMessage({ type: "failed", text: texts.unreadable });
      return;
    }
    if (!isBackup(value)) {
      scope.postMessage({ type: "failed", text: texts.notABackup });
      return;
    }
    for (const list of Object.keys(held)) {
      const files = value[list];
      if (!Array.isArray(files)) continue;
      files.forEach((file: unknown, index) => {
        if (typeof file !== "object" || file === null) return;
        const entry = file as { data?: unknown };
        if (typeof entry.data !== "string") return;
        held[list][index] = entry.data;
        entry.data = "";
      });
    }
    scope.postMessage({ type: "opened", backup: value });
  };
  scope.onmessage = (event) => {
    const message = event.data;
    if (message.type === "open") {
      void open(message.file);
      return;
    }
    const text = held[message.list]?.[message.index];
    if (typeof text !== "string") {
      scope.postMessage({ type: "bytes", id: message.id, error: "The backup holds no such file." });
      return;
    }
    // Each file is written once; its text can go.
    held[message.list][message.index] = undefined;
    try {
      const bytes = decode(text);
      scope.postMessage({ type: "bytes", id: message.id, bytes: bytes.buffer }, [bytes.buffer]);
    } catch (error) {
      scope.postMessage({ type: "bytes", id: message.id, error: error instanceof Error ? error.message : String(error), invalid: true });
    }
  };
}

export function backupWorkerSource(): string {
  const texts = { unreadable: UNREADABLE_BACKUP_TEXT, notABackup: NOT_A_BACKUP_TEXT };
  return `(${backupWorkerMain.toString()})(self, ${base64ToBytes.toString()}, ${isBackupData.toString()}, ${JSON.stringify(texts)});`;
}

let workerUrl: string | null = null;

function createBackupWorker(): BackupWorker {
  if (typeof Worker === "undefined") throw new Error("No workers here.");
  workerUrl ??= URL.createObjectURL(new Blob([backupWorkerSource()], { type: "text/javascript" }));
  return new Worker(workerUrl) as unknown as BackupWorker;
}

async function openOnPage(file: Blob): Promise<OpenedBackup> {
  let text: string;
  try {
    text = await file.text();
  } catch {
    throw new Error(UNREADABLE_BACKUP_TEXT);
  }
  return { backup: parseBackup(text), close: () => {} };
}

// Fails with the text to show when the file is not JSON or not a backup.
export async function openBackupFile(file: Blob, createWorker: () => BackupWorker = createBackupWorker): Promise<OpenedBackup> {
  let worker: BackupWorker;
  try {
    worker = createWorker();
  } catch {
    // Without workers the page reads the file itself.
    return openOnPage(file);
  }
  const pending = new Map<number, { resolve: (bytes: Uint8Array<ArrayBuffer>) => void; reject: (error: Error) => void }>();
  let next = 0;
  let broken: Error | null = null;
  const fileBytes: FileBytes = (list, index) => {
    if (broken) return Promise.reject(broken);
    const id = ++next;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ type: "bytes", id, list, index });
    });
  };
  return new Promise<OpenedBackup>((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === "opened") {
        resolve({ backup: data.backup as BackupData, fileBytes, close: () => worker.terminate() });
      } else if (data.type === "failed") {
        worker.terminate();
        reject(new Error(data.text));
      } else {
        const waiting = pending.get(data.id);
        pending.delete(data.id);
        if (data.bytes) waiting?.resolve(new Uint8Array(data.bytes));
        else waiting?.reject(data.invalid ? new InvalidFileDataError(data.error) : new Error(data.error));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      broken = new Error(UNREADABLE_BACKUP_TEXT);
      for (const waiting of pending.values()) waiting.reject(broken);
      pending.clear();
      reject(broken);
    };
    worker.postMessage({ type: "open", file });
  });
}
