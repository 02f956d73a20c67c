// @vitest-environment happy-dom
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { resetEvidenceFileStoreForTests } from "@/lib/host/evidence-file-store";
import type { AppSettings } from "@/lib/settings/settings";
import type { StorageProvider } from "@/lib/storage";
import { makeArticle, makeCategory, makeEvidenceCase, makeEvidenceItem, makeRun, makeSuite, tickingClock } from "@/lib/storage/testing/fixtures";
import { startSqliteHost, type SqliteHost } from "@/lib/storage/testing/sqlite-host";
import {
  articleFileIds,
  backupJson,
  deleteAllData,
  exportAllData,
  importAllData,
  NOT_A_BACKUP_TEXT,
  parseBackup,
  streamBackup,
  UNREADABLE_BACKUP_TEXT,
  type BackupData,
} from "./backup";
import { openBackupFile } from "./backup-file";
import { deletedMessage, restoredMessage } from "./messages";
import { inProcessBackupWorker } from "./testing/in-process-worker";

const current = vi.hoisted(() => ({ provider: undefined as unknown as StorageProvider }));
vi.mock("@/lib/stores/storage", () => ({ getStorageProvider: () => current.provider }));
vi.mock("@/lib/toast", () => ({ toast: { error: vi.fn() } }));

const SECRETS = {
  anthropic: "sk-ant-SECRET-1",
  openai: "sk-openai-SECRET-2",
  gemini: "gemini-SECRET-3",
  jira: "jira-SECRET-4",
  trello: "trello-SECRET-5",
};

const SETTINGS: AppSettings = {
  activeProvider: "openai",
  anthropic: { apiKey: SECRETS.anthropic, model: "claude-x" },
  openai: { apiKey: SECRETS.openai, model: "gpt-x" },
  gemini: { apiKey: SECRETS.gemini, model: "gemini-x" },
  ollama: { host: "http://10.0.0.2:11434", model: "llama-x" },
};

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0, 1, 2, 255]);
const PDF = new TextEncoder().encode("%PDF-1.4 tiny");

let host: SqliteHost;
let root: string;
// Every path a file was written to, relative to the data folder.
let written: string[];

function dataPath(path: string, options: unknown): string {
  const base = (options as { baseDir?: string } | undefined)?.baseDir;
  if (base !== "AppData") throw new Error(`Path outside the data folder: ${path}`);
  return join(root, path);
}

// The host's file commands on a real folder.
function installFileCommands(): void {
  const replies = host.bridge.replies;
  replies.set("plugin:fs|exists", (args) => existsSync(dataPath(String(args.path), args.options)));
  replies.set("plugin:fs|mkdir", (args) => void mkdirSync(dataPath(String(args.path), args.options), { recursive: true }));
  replies.set("plugin:fs|read_file", (args) => new Uint8Array(readFileSync(dataPath(String(args.path), args.options))));
  replies.set("plugin:fs|remove", (args) => rmSync(dataPath(String(args.path), args.options)));
  replies.set("plugin:fs|write_file", (args, options) => {
    const headers = options?.headers ?? {};
    const target = dataPath(headers.path, JSON.parse(headers.options ?? "{}"));
    written.push(relative(root, target));
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, new Uint8Array(args as unknown as ArrayBuffer));
  });
}

const evidenceDir = () => join(root, "evidence", "local-guest");
const fileOf = (id: string) => join(evidenceDir(), id);

async function fillWorkspace(provider: StorageProvider): Promise<void> {
  await provider.setSettings(SETTINGS);
  await provider.setJiraSettings({ baseUrl: "https://jira.example", email: "qa@example.com", apiToken: SECRETS.jira, defaultProjectKey: "QA" });
  await provider.setTrelloSettings({ apiKey: SECRETS.trello, token: SECRETS.trello, boardId: "b" });
  await provider.saveTestSuite(makeSuite({ id: "suite-1", createdAt: "2026-01-02T00:00:00.000Z" }));
  // Binned just now, so no recycle-bin purge takes it on the next load.
  await provider.saveTestSuite(makeSuite({ id: "suite-bin", featureName: "Old", deletedAt: new Date().toISOString() }));
  await provider.logActivity("Generated \"Checkout\"", "suite-1", "act-1");
  await provider.logActivity("Started a run", undefined, "act-2");
  await provider.saveExecutionRun(makeRun({ id: "run-1" }));
  await provider.saveExecutionRun(makeRun({ id: "run-gone", deletedAt: new Date().toISOString() }));
  await provider.saveEvidenceCase(makeEvidenceCase({ id: "case-1" }));
  await provider.saveEvidenceItem(makeEvidenceItem({ id: "item-png", caseId: "case-1" }));
  await provider.saveEvidenceItem(makeEvidenceItem({ id: "item-lost", caseId: "case-1", name: "lost.png" }));
  await provider.saveKnowledgeCategory(makeCategory({ id: "cat-mine" }));
  await provider.saveKnowledgeArticle(
    makeArticle({
      id: "kb-1",
      categoryId: "cat-mine",
      content: "See ![spec](kb-evidence:att-pdf) and ![shot](kb-evidence:inline-1) and kb-evidence:att-pdf again",
      attachments: [{ id: "att-pdf", name: "spec.pdf", mimeType: "application/pdf", size: PDF.length, thumbnailDataUrl: null }],
    }),
  );
  mkdirSync(evidenceDir(), { recursive: true });
  writeFileSync(fileOf("item-png"), PNG);
  writeFileSync(fileOf("att-pdf"), PDF);
  writeFileSync(fileOf("inline-1"), PNG);
}

const records = (backup: BackupData) => ({
  testSuites: backup.testSuites,
  executionRuns: [...backup.executionRuns].sort((a, b) => a.id.localeCompare(b.id)),
  evidenceCases: backup.evidenceCases,
  evidenceItems: [...backup.evidenceItems].sort((a, b) => a.id.localeCompare(b.id)),
  evidenceFiles: [...backup.evidenceFiles].sort((a, b) => a.id.localeCompare(b.id)),
  knowledgeArticles: backup.knowledgeArticles,
  knowledgeFiles: [...backup.knowledgeFiles].sort((a, b) => a.id.localeCompare(b.id)),
  activity: backup.activityLog.map(({ id, message, suiteId }) => ({ id, message, suiteId })),
});

beforeEach(async () => {
  host = await startSqliteHost();
  current.provider = host.provider({ now: tickingClock() });
  root = mkdtempSync(join(tmpdir(), "tevarion-backup-"));
  written = [];
  installFileCommands();
  resetEvidenceFileStoreForTests();
});

afterEach(() => {
  host.remove();
  rmSync(root, { recursive: true, force: true });
});

describe("a workspace backed up, wiped and restored", () => {
  test("comes back with the same records and bytes, and the backup holds no secret", async () => {
    await fillWorkspace(current.provider);
    const backup = await exportAllData();
    const json = backupJson(backup);

    expect(Object.keys(JSON.parse(json))).toEqual([
      "version",
      "exportedAt",
      "settings",
      "testSuites",
      "activityLog",
      "executionRuns",
      "evidenceCases",
      "evidenceItems",
      "evidenceFiles",
      "knowledgeArticles",
      "knowledgeCategories",
      "knowledgeFiles",
    ]);
    expect(json.split("\n")[1]).toBe('  "version": 2,');
    for (const secret of Object.values(SECRETS)) expect(json).not.toContain(secret);
    expect(json).not.toContain("jira.example");
    expect(backup.settings).toEqual({
      ...SETTINGS,
      anthropic: { apiKey: "", model: "claude-x" },
      openai: { apiKey: "", model: "gpt-x" },
      gemini: { apiKey: "", model: "gemini-x" },
    });
    // Newest first, the recycle bin's included.
    expect(backup.testSuites.map((suite) => suite.id)).toEqual(["suite-1", "suite-bin"]);
    // The item whose bytes are gone is kept as a record, without a file.
    expect(backup.evidenceItems.map((item) => item.id).sort()).toEqual(["item-lost", "item-png"]);
    expect(backup.evidenceFiles).toEqual([{ id: "item-png", mimeType: "image/png", data: Buffer.from(PNG).toString("base64") }]);
    // An id both attached and written in the text is listed once, with the attachment's type.
    expect(backup.knowledgeFiles).toEqual([
      { id: "att-pdf", mimeType: "application/pdf", data: Buffer.from(PDF).toString("base64") },
      { id: "inline-1", mimeType: "", data: Buffer.from(PNG).toString("base64") },
    ]);

    const deleted = await deleteAllData();
    expect(deleted).toEqual({ suitesDeleted: 2, runsDeleted: 2, evidenceDeleted: 2, knowledgeDeleted: 1 });
    expect(deletedMessage(deleted)).toBe("Deleted 2 test suites, 2 execution runs, 2 evidence files, 1 Knowledge Hub article, and cleared activity.");
    expect(readdirSync(evidenceDir())).toEqual([]);
    // Settings, keys and tracker settings stay; the built-in categories are back.
    expect(await current.provider.getSettings()).toEqual(SETTINGS);
    expect((await current.provider.getJiraSettings()).apiToken).toBe(SECRETS.jira);
    const seeded = await current.provider.listKnowledgeCategories();
    expect(seeded).toHaveLength(16);
    expect((await current.provider.listActivity()).entries).toEqual([]);

    const result = await importAllData(JSON.parse(json));
    expect(result).toEqual({ suitesImported: 2, activityImported: 2, runsImported: 2, evidenceImported: 2, knowledgeImported: 1, skipped: 0 });
    expect(restoredMessage(result)).toBe(
      "Restored 2 test suites, 2 execution runs, 2 evidence files, 1 Knowledge Hub article, and 2 activity entries.",
    );
    expect(readFileSync(fileOf("item-png"))).toEqual(Buffer.from(PNG));
    expect(readFileSync(fileOf("att-pdf"))).toEqual(Buffer.from(PDF));
    expect(existsSync(fileOf("item-lost"))).toBe(false);

    const again = await exportAllData();
    expect(records(again)).toEqual(records(backup));
    expect(again.knowledgeCategories.map((category) => category.id).sort()).toEqual([...seeded.map((c) => c.id), "cat-mine"].sort());
    expect(again.activityLog.map((entry) => entry.id)).toEqual(["act-2", "act-1"]);

    // A second restore of the same file adds nothing.
    expect(await importAllData(JSON.parse(json))).toEqual({
      suitesImported: 0,
      activityImported: 0,
      runsImported: 0,
      evidenceImported: 0,
      knowledgeImported: 0,
      skipped: 0,
    });
  });

  test("streamed out and read back through a worker, it is the same backup and restores the same", async () => {
    await fillWorkspace(current.provider);
    const progress: [number, number][] = [];
    const stream = await streamBackup((done, total) => progress.push([done, total]));
    const chunks: Uint8Array[] = [];
    for await (const chunk of stream.chunks) chunks.push(chunk);
    const text = Buffer.concat(chunks).toString("utf8");
    const whole = await exportAllData();
    expect(text).toBe(backupJson({ ...whole, exportedAt: stream.exportedAt }));
    // The lost file counts as done too.
    expect(progress).toEqual([[1, 4], [2, 4], [3, 4], [4, 4]]);

    await deleteAllData();
    const opened = await openBackupFile(new Blob(chunks as BlobPart[]), inProcessBackupWorker);
    const result = await importAllData(opened.backup, undefined, opened.fileBytes);
    opened.close();
    expect(result).toMatchObject({ suitesImported: 2, evidenceImported: 2, knowledgeImported: 1, skipped: 0 });
    expect(readFileSync(fileOf("item-png"))).toEqual(Buffer.from(PNG));
    expect(readFileSync(fileOf("att-pdf"))).toEqual(Buffer.from(PDF));
    expect(readFileSync(fileOf("inline-1"))).toEqual(Buffer.from(PNG));
    expect(records(await exportAllData())).toEqual(records(whole));
  });

  test("an empty workspace backs up as empty lists with blank keys", async () => {
    const backup = await exportAllData();
    expect(backup.version).toBe(2);
    expect(backup.exportedAt).toMatch(/^\d{4}-\d{2}-\d{2}T/);
    expect([backup.settings.anthropic.apiKey, backup.settings.openai.apiKey, backup.settings.gemini.apiKey]).toEqual(["", "", ""]);
    const lists = Object.entries(backup).filter(([, value]) => Array.isArray(value));
    expect(lists).toHaveLength(9);
    for (const [, list] of lists) expect(list).toEqual([]);
  });
});

describe("restoring settings", () => {
  const restored = (settings: unknown) => ({
    version: 2,
    exportedAt: "2026-02-01T00:00:00.000Z",
    settings,
    testSuites: [],
    activityLog: [],
  });

  test.each([
    {
      what: "takes the provider, the three models and the Ollama record, never a key",
      settings: {
        activeProvider: "gemini",
        anthropic: { apiKey: "sk-from-backup", model: "claude-b" },
        openai: { apiKey: "", model: "gpt-b" },
        gemini: { apiKey: "", model: "gemini-b" },
        ollama: { host: "http://backup:11434", model: "llama-b" },
      },
      expected: {
        activeProvider: "gemini",
        anthropic: { apiKey: SECRETS.anthropic, model: "claude-b" },
        openai: { apiKey: SECRETS.openai, model: "gpt-b" },
        gemini: { apiKey: SECRETS.gemini, model: "gemini-b" },
        ollama: { host: "http://backup:11434", model: "llama-b" },
      },
    },
    {
      what: "keeps the current values for an unknown provider, a broken Ollama record and missing provider records",
      settings: { activeProvider: "skynet", ollama: { host: 42 }, openai: "gpt" },
      expected: SETTINGS,
    },
  ])("$what", async ({ settings, expected }) => {
    await current.provider.setSettings(SETTINGS);
    await importAllData(restored(settings) as unknown as BackupData);
    expect(await current.provider.getSettings()).toEqual(expected);
  });
});

describe("hostile backups", () => {
  test.each([
    { what: "version 3", text: JSON.stringify({ version: 3, settings: {}, testSuites: [], activityLog: [] }), error: NOT_A_BACKUP_TEXT },
    { what: "settings null", text: JSON.stringify({ version: 2, settings: null, testSuites: [], activityLog: [] }), error: NOT_A_BACKUP_TEXT },
    { what: "suites not a list", text: JSON.stringify({ version: 1, settings: {}, testSuites: {}, activityLog: [] }), error: NOT_A_BACKUP_TEXT },
    { what: "a JSON list", text: "[]", error: NOT_A_BACKUP_TEXT },
    { what: "not JSON", text: "PK\u0003\u0004 not json", error: UNREADABLE_BACKUP_TEXT },
    { what: "cut short", text: '{"version": 2, "settings": {', error: UNREADABLE_BACKUP_TEXT },
  ])("$what is refused with its text", ({ text, error }) => {
    expect(() => parseBackup(text)).toThrow(error);
  });

  test.each(["on the page", "through a worker"])("bad records are skipped and counted, and no file lands outside the evidence folder, %s", async (how) => {
    const backup = {
      version: 2,
      exportedAt: "2026-02-01T00:00:00.000Z",
      settings: {},
      testSuites: [makeSuite({ id: "good-suite" }), { ...makeSuite({ id: "bad-suite" }), testCases: "none" }, null, 7],
      activityLog: [{ id: "a1", message: "ok", timestamp: "t" }, { id: "a2", message: 3, timestamp: "t" }],
      executionRuns: "not a list",
      evidenceCases: [makeEvidenceCase({ id: "case-1" })],
      evidenceItems: [
        makeEvidenceItem({ id: "../../../outside" }),
        makeEvidenceItem({ id: "item/../../x" }),
        makeEvidenceItem({ id: "" }),
        makeEvidenceItem({ id: "item-ok" }),
        makeEvidenceItem({ id: "item-bad-data" }),
      ],
      evidenceFiles: [
        { id: "../../../outside", mimeType: "text/plain", data: "aGk=" },
        { id: "item-ok", mimeType: "", data: "aGk=" },
        { id: "item-bad-data", mimeType: "", data: "not base64!" },
        { id: "not-an-item", mimeType: "", data: "aGk=" },
      ],
      knowledgeArticles: [
        makeArticle({ id: "kb-bad", attachments: [{ id: "../x", name: "x", mimeType: "", size: 1, thumbnailDataUrl: null }] }),
        makeArticle({ id: "kb-ok", content: "kb-evidence:kb-file" }),
      ],
      knowledgeCategories: [{ id: "cat", name: 5 }],
      knowledgeFiles: [
        { id: "kb-file", mimeType: "image/png", data: "aGk=" },
        { id: "..", mimeType: "", data: "aGk=" },
      ],
    };
    let result;
    if (how === "on the page") {
      result = await importAllData(backup as unknown as BackupData);
    } else {
      const opened = await openBackupFile(new Blob([JSON.stringify(backup)]), inProcessBackupWorker);
      result = await importAllData(opened.backup, undefined, opened.fileBytes);
    }
    expect(result).toEqual({
      suitesImported: 1,
      activityImported: 1,
      runsImported: 0,
      evidenceImported: 2,
      knowledgeImported: 1,
      // 3 suites, 1 entry, the runs list, 3 items, 2 item files, 1 article, 1 category, 1 knowledge file.
      skipped: 13,
    });
    expect(written.sort()).toEqual(["evidence/local-guest/item-ok", "evidence/local-guest/kb-file"]);
    expect(readFileSync(fileOf("item-ok"), "utf8")).toBe("hi");
    expect(existsSync(join(root, "outside"))).toBe(false);
  });

  const restoreThrough = async (how: string, backup: unknown) => {
    if (how === "on the page") return importAllData(backup as BackupData);
    const opened = await openBackupFile(new Blob([JSON.stringify(backup)]), inProcessBackupWorker);
    return importAllData(opened.backup, undefined, opened.fileBytes);
  };
  const emptyBackup = { version: 2, exportedAt: "2026-02-01T00:00:00.000Z", settings: {}, testSuites: [], activityLog: [] };

  test.each(["on the page", "through a worker"])("an id given twice restores its first copy whole and skips the second, %s", async (how) => {
    const result = await restoreThrough(how, {
      ...emptyBackup,
      testSuites: [makeSuite({ id: "s", featureName: "First" }), makeSuite({ id: "s", featureName: "Second" })],
      evidenceCases: [makeEvidenceCase({ id: "case-1" })],
      evidenceItems: [makeEvidenceItem({ id: "dup", caseId: "case-1", name: "first.png" }), makeEvidenceItem({ id: "dup", caseId: "case-1", name: "second.png" })],
      evidenceFiles: [
        { id: "dup", mimeType: "image/png", data: btoa("first bytes") },
        { id: "dup", mimeType: "image/png", data: btoa("second bytes") },
      ],
    });
    expect(result).toMatchObject({ suitesImported: 1, evidenceImported: 1, skipped: 3 });
    expect((await current.provider.listTestSuites()).map((suite) => suite.featureName)).toEqual(["First"]);
    expect((await current.provider.listEvidenceItems()).map((item) => item.name)).toEqual(["first.png"]);
    expect(readFileSync(fileOf("dup"), "utf8")).toBe("first bytes");
  });

  test("ids of another user's rows count as skipped, change nothing, and leave no file behind", async () => {
    const other = host.provider({ userKey: () => "someone@example.com", now: tickingClock() });
    await other.saveTestSuite(makeSuite({ id: "theirs-suite", featureName: "Theirs" }));
    await other.saveExecutionRun(makeRun({ id: "theirs-run" }));
    await other.saveEvidenceCase(makeEvidenceCase({ id: "theirs-case" }));
    await other.saveEvidenceItem(makeEvidenceItem({ id: "theirs-item", caseId: "theirs-case", name: "theirs.png" }));
    await other.saveKnowledgeArticle(makeArticle({ id: "theirs-kb", title: "Theirs", content: "kb-evidence:kb-bytes" }));
    await other.logActivity("Theirs", undefined, "theirs-act");

    const result = await importAllData({
      ...emptyBackup,
      testSuites: [makeSuite({ id: "theirs-suite", featureName: "Mine" }), makeSuite({ id: "my-suite" })],
      activityLog: [{ id: "theirs-act", message: "Mine", timestamp: "2026-01-01T00:00:00.000Z" }],
      executionRuns: [makeRun({ id: "theirs-run", name: "Mine" })],
      evidenceCases: [makeEvidenceCase({ id: "theirs-case", name: "Mine" })],
      evidenceItems: [makeEvidenceItem({ id: "theirs-item", caseId: "theirs-case", name: "mine.png" })],
      evidenceFiles: [{ id: "theirs-item", mimeType: "image/png", data: btoa("mine") }],
      knowledgeArticles: [makeArticle({ id: "theirs-kb", title: "Mine", content: "kb-evidence:kb-bytes" })],
      knowledgeCategories: [],
      knowledgeFiles: [{ id: "kb-bytes", mimeType: "image/png", data: btoa("mine") }],
    } as unknown as BackupData);

    // One suite of the current user landed; the seven records of the other user did not.
    expect(result).toEqual({ suitesImported: 1, activityImported: 0, runsImported: 0, evidenceImported: 0, knowledgeImported: 0, skipped: 6 });
    expect(written).toEqual([]);
    expect((await current.provider.listTestSuites()).map((suite) => suite.id)).toEqual(["my-suite"]);
    expect(await current.provider.listEvidenceItems()).toEqual([]);
    expect((await other.listTestSuites()).map((suite) => suite.featureName)).toEqual(["Theirs"]);
    expect((await other.listEvidenceItems()).map((item) => item.name)).toEqual(["theirs.png"]);
    expect((await other.listKnowledgeArticles()).map((article) => article.title)).toEqual(["Theirs"]);
  });

  test("a restore never replaces bytes that present records own", async () => {
    await current.provider.saveEvidenceItem(makeEvidenceItem({ id: "mine" }));
    mkdirSync(evidenceDir(), { recursive: true });
    writeFileSync(fileOf("mine"), "original");
    await importAllData({
      version: 2,
      settings: {},
      testSuites: [],
      activityLog: [],
      knowledgeArticles: [makeArticle({ id: "kb-new", content: "kb-evidence:mine" })],
      knowledgeFiles: [{ id: "mine", mimeType: "", data: "aGk=" }],
    } as unknown as BackupData);
    expect(readFileSync(fileOf("mine"), "utf8")).toBe("original");
  });
});

test.each([
  { what: "attachments first, in order", content: "kb-evidence:c", attachments: ["a", "b"], ids: [["a", "type-a"], ["b", "type-b"], ["c", ""]] },
  { what: "an id in the text that is also attached keeps the attachment's type", content: "kb-evidence:a kb-evidence:a", attachments: ["a"], ids: [["a", "type-a"]] },
  { what: "an id ends at a character outside letters, digits, _ and -", content: "(kb-evidence:x_1-y.png)", attachments: [], ids: [["x_1-y", ""]] },
])("file ids of an article: $what", ({ content, attachments, ids }) => {
  const article = makeArticle({
    content,
    attachments: attachments.map((id) => ({ id, name: id, mimeType: `type-${id}`, size: 1, thumbnailDataUrl: null })),
  });
  expect([...articleFileIds(article)]).toEqual(ids);
});

test.each([
  { counts: [1, 1, 1, 1, 1], text: "Restored 1 test suite, 1 execution run, 1 evidence file, 1 Knowledge Hub article, and 1 activity entry." },
  { counts: [0, 0, 0, 0, 0], text: "Restored 0 test suites, 0 execution runs, 0 evidence files, 0 Knowledge Hub articles, and 0 activity entries." },
])("restore message for $counts", ({ counts: [suites, runs, evidence, knowledge, activity], text }) => {
  expect(
    restoredMessage({ suitesImported: suites, runsImported: runs, evidenceImported: evidence, knowledgeImported: knowledge, activityImported: activity, skipped: 0 }),
  ).toBe(text);
});
