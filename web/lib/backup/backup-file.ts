import { errorMessage } from "@/lib/error-message";
import { base64ToBytes } from "./base64";
import { backupDataSchema, InvalidFileDataError, isBackupData, NOT_A_BACKUP_TEXT, parseBackup, UNREADABLE_BACKUP_TEXT, type BackupData, type BackupFileList, type FileBytes } from "./backup";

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
// arguments and the worker's globals. A backup of hundreds of megabytes is
// never read whole: the file is scanned in slices for the extent of each
// top-level member and of each entry of the file lists, the records are
// parsed member by member, and a file entry is read again, parsed and decoded
// only when the page asks for its bytes (which are transferred, not copied).
// The page gets the records with each file's data left empty.
export function backupWorkerMain(
  scope: BackupWorkerScope,
  decode: (text: string) => Uint8Array<ArrayBuffer>,
  isBackup: (value: unknown) => boolean,
  options: { unreadable: string; notABackup: string; sliceBytes: number; members: string[] },
  describe: (error: unknown) => string,
): void {
  type Range = [number, number];
  interface Member {
    key: string;
    value: Range | null;
    entries: Range[] | null;
  }
  const FILE_LISTS = ["evidenceFiles", "knowledgeFiles"];
  const held: Record<string, (Range | undefined)[]> = { evidenceFiles: [], knowledgeFiles: [] };
  let source: Blob | null = null;

  const readText = async (file: Blob, [start, end]: Range) => new TextDecoder().decode(await file.slice(start, end).arrayBuffer());
  const isSpace = (byte: number) => byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
  const startsScalar = (byte: number) => byte === 0x2d || (byte >= 0x30 && byte <= 0x39) || byte === 0x74 || byte === 0x66 || byte === 0x6e;
  class NotAnObject extends Error {}

  // The members of the top-level object with the byte ranges of their values
  // (of each entry, for a file list). What lies between the ranges is checked
  // here; each range is checked when it is parsed.
  const scan = async (file: Blob): Promise<Member[]> => {
    const fail = () => {
      throw new SyntaxError("Not JSON");
    };
    // The scanner's states.
    const OPEN = 0;
    const KEY_OR_CLOSE = 1;
    const KEY = 2;
    const IN_KEY = 3;
    const COLON = 4;
    const VALUE = 5;
    const COMMA_OR_CLOSE = 6;
    const AFTER = 7;
    const ENTRY_OR_CLOSE = 8;
    const ENTRY = 9;
    const ENTRY_COMMA_OR_CLOSE = 10;
    const IN_VALUE = 11;
    const members: Member[] = [];
    let state: number = OPEN;
    let returnTo: number = COMMA_OR_CLOSE;
    let member: Member = { key: "", value: null, entries: null };
    let keyBytes: number[] = [];
    let keyEscape = false;
    // The value being scanned: a string, a container (with its depth) or a scalar.
    let kind = 0;
    let depth = 0;
    let inString = false;
    let escape = false;
    let valueStart = 0;
    const startValue = (byte: number, at: number, then: number) => {
      valueStart = at;
      returnTo = then;
      state = IN_VALUE;
      escape = false;
      if (byte === 0x22) {
        kind = 1;
        inString = true;
      } else if (byte === 0x7b || byte === 0x5b) {
        kind = 2;
        depth = 1;
        inString = false;
      } else if (startsScalar(byte)) {
        kind = 3;
        inString = false;
      } else fail();
    };
    const endValue = (end: number) => {
      state = returnTo;
      if (returnTo === COMMA_OR_CLOSE) {
        member.value = [valueStart, end];
        members.push(member);
      } else member.entries!.push([valueStart, end]);
    };
    for (let offset = 0; offset < file.size; offset += options.sliceBytes) {
      const bytes = new Uint8Array(await file.slice(offset, offset + options.sliceBytes).arrayBuffer());
      const length = bytes.length;
      let nextBackslash = -1;
      for (let i = 0; i < length; i++) {
        const byte = bytes[i];
        if (state === IN_VALUE) {
          if (inString) {
            if (escape) {
              escape = false;
              continue;
            }
            // Jump to the next quote or backslash: file data is long strings.
            if (nextBackslash < i) {
              nextBackslash = bytes.indexOf(0x5c, i);
              if (nextBackslash < 0) nextBackslash = length;
            }
            let quote = bytes.indexOf(0x22, i);
            if (quote < 0) quote = length;
            const stop = Math.min(quote, nextBackslash);
            if (stop >= length) break;
            i = stop;
            if (bytes[i] === 0x5c) {
              escape = true;
              continue;
            }
            inString = false;
            if (kind === 1) endValue(offset + i + 1);
            continue;
          }
          if (kind === 2) {
            if (byte === 0x22) inString = true;
            else if (byte === 0x7b || byte === 0x5b) depth++;
            else if ((byte === 0x7d || byte === 0x5d) && --depth === 0) endValue(offset + i + 1);
            continue;
          }
          if (isSpace(byte) || byte === 0x2c || byte === 0x5d || byte === 0x7d) {
            endValue(offset + i);
            i--;
          }
          continue;
        }
        if (state === IN_KEY) {
          keyBytes.push(byte);
          if (keyEscape) keyEscape = false;
          else if (byte === 0x5c) keyEscape = true;
          else if (byte === 0x22) {
            member = { key: JSON.parse(new TextDecoder().decode(Uint8Array.from(keyBytes))), value: null, entries: null };
            state = COLON;
          }
          continue;
        }
        if (isSpace(byte)) continue;
        const at = offset + i;
        switch (state) {
          case OPEN:
            if (byte !== 0x7b) throw new NotAnObject();
            state = KEY_OR_CLOSE;
            break;
          case KEY_OR_CLOSE:
          case KEY:
            if (byte === 0x7d && state === KEY_OR_CLOSE) state = AFTER;
            else if (byte === 0x22) {
              keyBytes = [byte];
              keyEscape = false;
              state = IN_KEY;
            } else fail();
            break;
          case COLON:
            if (byte !== 0x3a) fail();
            state = VALUE;
            break;
          case VALUE:
            if (byte === 0x5b && FILE_LISTS.includes(member.key)) {
              member.entries = [];
              state = ENTRY_OR_CLOSE;
            } else startValue(byte, at, COMMA_OR_CLOSE);
            break;
          case COMMA_OR_CLOSE:
            if (byte === 0x2c) state = KEY;
            else if (byte === 0x7d) state = AFTER;
            else fail();
            break;
          case ENTRY_OR_CLOSE:
          case ENTRY:
            if (byte === 0x5d && state === ENTRY_OR_CLOSE) {
              members.push(member);
              state = COMMA_OR_CLOSE;
            } else startValue(byte, at, ENTRY_COMMA_OR_CLOSE);
            break;
          case ENTRY_COMMA_OR_CLOSE:
            if (byte === 0x2c) state = ENTRY;
            else if (byte === 0x5d) {
              members.push(member);
              state = COMMA_OR_CLOSE;
            } else fail();
            break;
          default:
            fail();
        }
      }
    }
    if (state === OPEN) throw new NotAnObject();
    if (state !== AFTER) fail();
    return members;
  };

  // Built as JSON.parse builds it: a later member of the same name wins, and
  // "__proto__" is a member like any other.
  const set = (object: Record<string, unknown>, key: string, value: unknown) =>
    Object.defineProperty(object, key, { value, enumerable: true, writable: true, configurable: true });

  const open = async (file: Blob) => {
    let value: Record<string, unknown>;
    try {
      value = {};
      for (const list of FILE_LISTS) held[list] = [];
      for (const member of await scan(file)) {
        // A member no restore reads is never parsed, however it is nested.
        if (!options.members.includes(member.key)) continue;
        if (member.value) {
          set(value, member.key, JSON.parse(await readText(file, member.value)));
          // A file list given again as something else holds no files.
          if (FILE_LISTS.includes(member.key)) held[member.key] = [];
          continue;
        }
        const entries: unknown[] = [];
        const ranges: (Range | undefined)[] = [];
        for (const range of member.entries!) {
          const entry: unknown = JSON.parse(await readText(file, range));
          if (typeof entry === "object" && entry !== null && typeof (entry as { data?: unknown }).data === "string") {
            (entry as { data: string }).data = "";
            ranges[entries.length] = range;
          }
          entries.push(entry);
        }
        set(value, member.key, entries);
        held[member.key] = ranges;
      }
    } catch (error) {
      if (!(error instanceof NotAnObject)) {
        scope.postMessage({ type: "failed", text: options.unreadable });
        return;
      }
      // Not an object, so not a backup; unless it is not JSON at all.
      try {
        JSON.parse(await file.text());
      } catch {
        scope.postMessage({ type: "failed", text: options.unreadable });
        return;
      }
      scope.postMessage({ type: "failed", text: options.notABackup });
      return;
    }
    if (!isBackup(value)) {
      scope.postMessage({ type: "failed", text: options.notABackup });
      return;
    }
    try {
      scope.postMessage({ type: "opened", backup: value });
    } catch {
      // Records the page cannot be handed (nested past what a message
      // carries) make the file unreadable, not a restore that never ends.
      scope.postMessage({ type: "failed", text: options.unreadable });
      return;
    }
    source = file;
  };

  const bytesOf = async (id: number, list: BackupFileList, index: number) => {
    const range = held[list]?.[index];
    if (!source || !range) {
      scope.postMessage({ type: "bytes", id, error: "The backup holds no such file." });
      return;
    }
    // Each file is written once.
    held[list][index] = undefined;
    let text: string;
    try {
      text = await readText(source, range);
    } catch (error) {
      // The file could not be read again: a failure, not a bad entry.
      scope.postMessage({ type: "bytes", id, error: describe(error) });
      return;
    }
    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = decode((JSON.parse(text) as { data: string }).data);
    } catch (error) {
      scope.postMessage({ type: "bytes", id, error: describe(error), invalid: true });
      return;
    }
    scope.postMessage({ type: "bytes", id, bytes: bytes.buffer }, [bytes.buffer]);
  };

  scope.onmessage = (event) => {
    const message = event.data;
    if (message.type === "open") void open(message.file);
    else void bytesOf(message.id, message.list, message.index);
  };
}

const SLICE_BYTES = 4 << 20;

export function backupWorkerSource(sliceBytes = SLICE_BYTES): string {
  const options = { unreadable: UNREADABLE_BACKUP_TEXT, notABackup: NOT_A_BACKUP_TEXT, sliceBytes, members: Object.keys(backupDataSchema.shape) };
  return `(${backupWorkerMain.toString()})(self, ${base64ToBytes.toString()}, ${isBackupData.toString()}, ${JSON.stringify(options)}, ${errorMessage.toString()});`;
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
