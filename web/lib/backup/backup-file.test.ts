import { expect, test } from "vitest";
import { InvalidFileDataError, NOT_A_BACKUP_TEXT, UNREADABLE_BACKUP_TEXT } from "./backup";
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
