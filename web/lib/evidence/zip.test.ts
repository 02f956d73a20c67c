import JSZip from "jszip";
import { describe, expect, test } from "vitest";
import { archiveFileName, buildArchive, safeEntryName, uniqueEntryNames } from "./zip";

describe("entry names", () => {
  test.each([
    ["a plain name", "shot.png", "shot.png"],
    ["a path", "../../etc/passwd", "._._etc_passwd"],
    ["a Windows path", "C:\\Users\\qa\\log.txt", "C:_Users_qa_log.txt"],
    ["dots in the middle", "a..b.txt", "a.b.txt"],
    ["only dots", "..", "file"],
    ["control characters", "a\nb\u0000.txt", "ab.txt"],
    ["empty", "   ", "file"],
  ])("%s: %j becomes %j", (_, name, expected) => {
    expect(safeEntryName(name)).toBe(expected);
  });

  test.each([
    ["distinct names stay", ["a.png", "b.png"], ["a.png", "b.png"]],
    ["a repeated name is numbered", ["shot.png", "shot.png", "shot.png"], ["shot.png", "shot (2).png", "shot (3).png"]],
    ["case-blind, as file systems may be", ["Shot.png", "shot.PNG"], ["Shot.png", "shot (2).PNG"]],
    ["a number already taken is skipped", ["shot (2).png", "shot.png", "shot.png"], ["shot (2).png", "shot.png", "shot (3).png"]],
    ["names without an extension", ["report", "report"], ["report", "report (2)"]],
    ["names that only clash once cleaned", ["a/b", "a_b"], ["a_b", "a_b (2)"]],
  ])("%s", (_, names, expected) => {
    expect(uniqueEntryNames(names)).toEqual(expected);
  });

  test.each([
    ["a plain name", "Login bug", "Login bug.zip"],
    ["characters file systems refuse", 'Bug: "a/b" <x>|y?*\\z', "Bug_ _a_b_ _x__y___z.zip"],
    ["trailing dots and spaces", "Release 1.2. ", "Release 1.2.zip"],
    ["nothing left", "...", "evidence.zip"],
  ])("archive name of %s", (_, caseName, expected) => {
    expect(archiveFileName(caseName)).toBe(expected);
  });
});

describe("buildArchive", () => {
  test("two files of one name both land, each with its own bytes", async () => {
    const archive = await buildArchive([
      { name: "shot.png", read: async () => new Blob([new Uint8Array([1, 2, 3])]) },
      { name: "shot.png", read: async () => new Blob([new Uint8Array([4, 5])]) },
      { name: "../notes.txt", read: async () => new Blob(["hello"]) },
    ]);
    const zip = await JSZip.loadAsync(await archive.arrayBuffer());
    expect(Object.keys(zip.files)).toEqual(["shot.png", "shot (2).png", "._notes.txt"]);
    expect([...(await zip.file("shot.png")!.async("uint8array"))]).toEqual([1, 2, 3]);
    expect([...(await zip.file("shot (2).png")!.async("uint8array"))]).toEqual([4, 5]);
    expect(await zip.file("._notes.txt")!.async("string")).toBe("hello");
  });

  test("a file that cannot be read fails the archive and names the file", async () => {
    const entries = [
      { name: "ok.txt", read: async () => new Blob(["x"]) },
      { name: "gone.png", read: () => Promise.reject(new Error("No such file or directory")) },
    ];
    await expect(buildArchive(entries)).rejects.toThrow('Couldn\'t read "gone.png": No such file or directory');
  });
});
