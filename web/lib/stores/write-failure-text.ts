import { errorMessage } from "@/lib/error-message";

export const FAILED_WRITE_PREFIX = "Couldn't save your change: ";

// A failure whose text already tells the user what happened and what to do:
// shown as it is.
export class PlainStorageError extends Error {}

// Raised by storage that was opened for reading only.
export class ReadOnlyStorageError extends PlainStorageError {
  constructor(folder: string) {
    super(`Tevarion can't save to ${folder}: it is read-only`);
    this.name = "ReadOnlyStorageError";
  }
}

// The database's result code in a failure text ("(code: 5) database is
// locked"), reduced to its primary code: extended codes keep it in the low
// byte (517 is a busy snapshot, 1032 a read-only database that moved).
export function sqliteCode(error: unknown): number | undefined {
  const match = /\(code: (\d+)\)/.exec(errorMessage(error));
  return match ? Number(match[1]) & 0xff : undefined;
}

// What the user can do about each cause; other failures keep their own text.
const ADVICE: Record<number, string> = {
  5: "another program is using your workspace. Close it, then try again.",
  6: "another program is using your workspace. Close it, then try again.",
  8: "your workspace folder is read-only. Make it writable, then try again.",
  10: "the disk could not be written. Check the disk, then try again.",
  11: "your workspace file is damaged. Restore a backup to keep working.",
  13: "the disk is full. Free some disk space, then try again.",
  14: "your workspace file could not be opened. Check that its folder exists and is writable, then try again.",
};

// The toast for a write that did not land.
export function failedWriteText(error: unknown): string {
  if (error instanceof PlainStorageError) return error.message;
  const code = sqliteCode(error);
  const advice = code === undefined ? undefined : ADVICE[code];
  return FAILED_WRITE_PREFIX + (advice ?? errorMessage(error));
}
