import { describe, expect, test } from "vitest";
import { backupDataSchema, InvalidFileDataError, NOT_A_BACKUP_TEXT, UNREADABLE_BACKUP_TEXT } from "./backup";
import { openBackupFile } from "./backup-file";
import { inProcessBackupWorker } from "./testing/in-process-worker";

const frame = { version: 2, exportedAt: "2026-02-01T00:00:00.000Z", settings: {}, testSuites: [], activityLog: [] };

test.each([
  { what: "not JSON", text: "PK\u0003\u0004 not json", error: UNREADABLE_BACKUP_TEXT },
  { what: "version 3", text: JSON.stringify({ ...frame, version: 3 }), error: NOT_A_BACKUP_TEXT },
  { what: "settings null", text: JSON.stringify({ ...frame, settings: null }), error: NOT_A_BACKUP_TEXT },
])("a file that is $what is refused by the worker with its text", async ({ text, error }) => {
  const worker = inProcessBackupWorker();
  await expect(openBackupFile(new Blob([text]), () => worker)).rejects.toThrow(error);
  expect(worker.terminated).toBe(true);
});

const MEMBERS = Object.keys(backupDataSchema.shape);

// What the page must get: the file as JSON.parse reads it, with the members a
// restore reads only and file data emptied.
function withoutFileData(text: string): unknown {
  const parsed = JSON.parse(text);
  const value = Object.fromEntries(Object.entries(parsed).filter(([key]) => MEMBERS.includes(key)));
  for (const list of ["evidenceFiles", "knowledgeFiles"]) {
    if (!Array.isArray(value[list])) continue;
    for (const entry of value[list]) if (typeof entry === "object" && entry !== null && typeof entry.data === "string") entry.data = "";
  }
  return value;
}

const file = (data: string) => ({ id: "f", mimeType: "image/png", data });
const READ_LIKE_JSON_PARSE = [
  { what: "compact", text: JSON.stringify({ ...frame, evidenceFiles: [file("aGk="), file("")], knowledgeFiles: [] }) },
  { what: "tabs, CRLF and spaces around everything", text: ' \r\n{\t"version" :\r\n2 , "settings":{ } ,"testSuites" : [ ] , "activityLog":[],"evidenceFiles" : [ { "data" : "aGk=" } , 7 , null ] }\n' },
  {
    what: "escapes, brackets in strings and text of several bytes a character",
    text: JSON.stringify({
      ...frame,
      testSuites: [{ id: 'a "quoted" ]} [{ \\', name: "é 漢字 😀 \\\"" }],
      evidenceFiles: [{ id: "\\\"]},", mimeType: "ü", data: "aGk=", extra: [[{ "]": "[" }]] }],
    }),
  },
  { what: "a list key written with an escape", text: '{"version":2,"settings":{},"testSuites":[],"activityLog":[],"evidence\\u0046iles":[{"id":"x","data":"aGk="}]}' },
  { what: "scalars right before a brace or comma", text: '{"settings":{},"testSuites":[],"activityLog":[],"n":-1.5e3,"t":true,"f":false,"z":null,"version":2}' },
  { what: "a repeated member (the last wins) and __proto__", text: '{"version":1,"__proto__":{"x":1},"settings":{},"testSuites":[],"activityLog":[],"evidenceFiles":[{"data":"AAAA"}],"version":2,"evidenceFiles":[{"data":"aGk="}]}' },
  { what: "file lists that are not lists", text: '{"version":2,"settings":{},"testSuites":[],"activityLog":[],"evidenceFiles":{"data":"aGk="},"knowledgeFiles":"x"}' },
];

describe.each([1, 3, 7, 1 << 20])("read in slices of %i bytes", (sliceBytes) => {
  test.each(READ_LIKE_JSON_PARSE)("a backup file that is $what is read as JSON.parse reads it", async ({ text }) => {
    const opened = await openBackupFile(new Blob([text]), () => inProcessBackupWorker(sliceBytes));
    expect(opened.backup).toEqual(withoutFileData(text));
    expect(Object.keys(opened.backup)).toEqual(Object.keys(JSON.parse(text)).filter((key) => MEMBERS.includes(key)));
  });

  test.each([
    ["a comma before the closing brace", '{"version":2,}'],
    ["a comma before the end of a file list", '{"version":2,"evidenceFiles":[{"data":""},]}'],
    ["a missing colon", '{"version" 2}'],
    ["text after the object", '{"version":2} x'],
    ["no closing brace", '{"version":2'],
    ["a string never closed", '{"version":"2}'],
    ["a bad scalar", '{"version":tru}'],
    ["a bad file entry", '{"evidenceFiles":[{"data": }]}'],
    ["an empty file", ""],
    ["only spaces", "  \n "],
  ])("a file with %s is unreadable", async (_what, text) => {
    expect(() => JSON.parse(text)).toThrow();
    await expect(openBackupFile(new Blob([text]), () => inProcessBackupWorker(sliceBytes))).rejects.toThrow(UNREADABLE_BACKUP_TEXT);
  });
});

test("the page gets the records without the file data, and each file's bytes once when asked", async () => {
  const backup = {
    ...frame,
    evidenceFiles: [{ id: "a", mimeType: "", data: "aGk=" }, { id: "b", mimeType: "", data: "no!" }, { id: "c", data: 5 }],
    knowledgeFiles: [{ id: "k", mimeType: "image/png", data: "" }],
  };
  const worker = inProcessBackupWorker();
  const opened = await openBackupFile(new Blob([JSON.stringify(backup)]), () => worker);
  expect(opened.backup).toEqual({
    ...backup,
    evidenceFiles: [{ id: "a", mimeType: "", data: "" }, { id: "b", mimeType: "", data: "" }, { id: "c", data: 5 }],
    knowledgeFiles: [{ id: "k", mimeType: "image/png", data: "" }],
  });
  const bytes = opened.fileBytes!;
  const file = opened.backup.evidenceFiles[0];
  expect(new TextDecoder().decode(await bytes("evidenceFiles", 0, file))).toBe("hi");
  expect(await bytes("knowledgeFiles", 0, file)).toEqual(new Uint8Array(0));
  // Bad data is an invalid file (skipped); asking twice or for what is not there is a failure.
  await expect(bytes("evidenceFiles", 1, file)).rejects.toBeInstanceOf(InvalidFileDataError);
  for (const [list, index] of [["evidenceFiles", 0], ["evidenceFiles", 2], ["knowledgeFiles", 9]] as const) {
    const failure = await bytes(list, index, file).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).not.toBeInstanceOf(InvalidFileDataError);
  }
  opened.close();
  expect(worker.terminated).toBe(true);
});

test("a worker that breaks fails what waits on it instead of skipping files", async () => {
  const worker = inProcessBackupWorker();
  const opened = await openBackupFile(new Blob([JSON.stringify({ ...frame, evidenceFiles: [{ id: "a", mimeType: "", data: "aGk=" }] })]), () => worker);
  const waiting = opened.fileBytes!("evidenceFiles", 0, opened.backup.evidenceFiles[0]);
  worker.crash();
  await expect(waiting).rejects.toThrow(UNREADABLE_BACKUP_TEXT);
  await expect(opened.fileBytes!("evidenceFiles", 0, opened.backup.evidenceFiles[0])).rejects.toThrow(UNREADABLE_BACKUP_TEXT);
});

test("without workers the page reads the file itself", async () => {
  const opened = await openBackupFile(new Blob([JSON.stringify(frame)]), () => {
    throw new Error("no workers");
  });
  expect(opened.backup).toEqual(frame);
  expect(opened.fileBytes).toBeUndefined();
  await expect(openBackupFile(new Blob(["{"]), () => { throw new Error("no workers"); })).rejects.toThrow(UNREADABLE_BACKUP_TEXT);
});

describe("a member nested 150,000 levels deep", () => {
  const deep = "[".repeat(150_000) + "]".repeat(150_000);
  const text = (member: string) => `{"version":2,"exportedAt":"2026-02-01T00:00:00.000Z","settings":{},"activityLog":[],${member}}`;

  test("unknown to a restore, it is left unread and the backup opens", async () => {
    const opened = await openBackupFile(new Blob([text(`"testSuites":[],"fromTheFuture":${deep}`)]), () => inProcessBackupWorker());
    expect(opened.backup).toEqual({ ...frame, testSuites: [] });
  });

  test("inside the records, the file is refused as unreadable instead of never opening", async () => {
    const worker = inProcessBackupWorker();
    await expect(openBackupFile(new Blob([text(`"testSuites":[{"id":"s","extra":${deep}}]`)]), () => worker)).rejects.toThrow(UNREADABLE_BACKUP_TEXT);
    expect(worker.terminated).toBe(true);
  });
});
