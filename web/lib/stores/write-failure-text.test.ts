import { describe, expect, test } from "vitest";
import { failedWriteText, ReadOnlyStorageError } from "./write-failure-text";

describe("the toast of a write that did not land", () => {
  test.each([
    ["busy", "error returned from database: (code: 5) database is locked", "another program is using your workspace. Close it, then try again."],
    ["busy, extended code", "error returned from database: (code: 517) database is locked", "another program is using your workspace. Close it, then try again."],
    ["locked table", "error returned from database: (code: 6) database table is locked", "another program is using your workspace. Close it, then try again."],
    ["read-only", "error returned from database: (code: 8) attempt to write a readonly database", "your workspace folder is read-only. Make it writable, then try again."],
    ["read-only, moved file", "error returned from database: (code: 1032) attempt to write a readonly database", "your workspace folder is read-only. Make it writable, then try again."],
    ["disk I/O, extended code", "error returned from database: (code: 778) disk I/O error", "the disk could not be written. Check the disk, then try again."],
    ["full", "error returned from database: (code: 13) database or disk is full", "the disk is full. Free some disk space, then try again."],
    ["a constraint keeps its own text", "error returned from database: (code: 1811) UNIQUE constraint failed", "error returned from database: (code: 1811) UNIQUE constraint failed"],
    ["no code at all", "The desktop host is not available.", "The desktop host is not available."],
  ])("%s", (_, raw, advice) => {
    expect(failedWriteText(new Error(raw))).toBe(`Couldn't save your change: ${advice}`);
  });

  test("storage opened for reading says so plainly", () => {
    expect(failedWriteText(new ReadOnlyStorageError("/home/qa/.config/com.tevarion.app"))).toBe(
      "Tevarion can't save to /home/qa/.config/com.tevarion.app: it is read-only",
    );
  });
});
