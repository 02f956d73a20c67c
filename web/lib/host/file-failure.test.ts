import { describe, expect, test } from "vitest";
import { fileFailureReason, hostFileReason } from "./file-failure";

describe("a host file failure is worded by its reason alone", () => {
  test.each([
    ["a write into a folder that is a file", "Couldn't write file /home/qa/.local/share/com.tevarion.app/evidence/local-guest/f986e0c2: Not a directory", "Not a directory"],
    ["a read of a missing file", "Couldn't read file evidence/local-guest/i1: No such file or directory", "No such file or directory"],
    ["a removal", "Couldn't remove /data/evidence/local-guest/i2: Permission denied", "Permission denied"],
    ["a folder", "Couldn't create folder /data/evidence/local-guest: No space left on device", "No space left on device"],
    ["a check", "Couldn't check /data/x: Permission denied", "Permission denied"],
    ["a path holding \": \" keeps only what follows the last one", "Couldn't write file /home/qa/a: b/c: Read-only file system", "Read-only file system"],
    ["a path outside the app's folders", "Access to /etc/hostname is not allowed", "Tevarion isn't allowed to use that location"],
  ])("%s", (_what, text, reason) => {
    expect(hostFileReason(new Error(text))).toBe(reason);
    expect(hostFileReason(text)).toBe(reason);
    expect(fileFailureReason(new Error(text))).toBe(reason);
  });

  test.each([
    ["the page's own text", "The backup folder is no longer available."],
    ["a database failure", "error returned from database: (code: 13) database or disk is full"],
    ["a text that only starts alike", "Couldn't write file"],
  ])("any other failure keeps its text: %s", (_what, text) => {
    expect(hostFileReason(new Error(text))).toBeNull();
    expect(fileFailureReason(new Error(text))).toBe(text);
  });
});
