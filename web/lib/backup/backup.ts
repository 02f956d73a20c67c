import { z } from "zod";
import { testSuiteSchema, type TestSuite } from "@/lib/generation/types";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { isValidFileId } from "@/lib/host/file-ids";
import { aiProviderIdSchema, appSettingsSchema, CLOUD_PROVIDER_IDS, ollamaSettingsSchema, type AppSettings } from "@/lib/settings/settings";
import { reloadSettings } from "@/lib/settings/settings-store";
import { storedTestSuiteSchema } from "@/lib/storage/stored-records";
import { activityEntrySchema, nowIso } from "@/lib/storage/types";
import { reloadActivityLog } from "@/lib/stores/activity-store";
import { reloadEvidence } from "@/lib/stores/evidence-store";
import { reloadExecutionRuns } from "@/lib/stores/execution-runs-store";
import { reloadKnowledge } from "@/lib/stores/knowledge-store";
import { getStorageProvider } from "@/lib/stores/storage";
import { reloadTestSuites } from "@/lib/stores/test-suites-store";
import { evidenceCaseSchema, evidenceItemSchema } from "@/lib/types/evidence";
import { executionRunSchema } from "@/lib/types/execution";
import { knowledgeArticleSchema, knowledgeCategorySchema, type KnowledgeArticle } from "@/lib/types/knowledge";
import { base64ToBytes, bytesToBase64 } from "./base64";
import { runExclusive } from "./exclusive";
import { jsonObjectPieces, utf8Chunks, yieldToPage } from "./json-writer";
import { errorMessage } from "@/lib/error-message";

export const BACKUP_VERSION = 2;

export const storedFileSchema = z.object({
  id: z.string(),
  mimeType: z.string(),
  data: z.string(),
});
export type StoredFile = z.infer<typeof storedFileSchema>;

// The backup file, its members in the order they are written.
export const backupDataSchema = z.object({
  version: z.number(),
  exportedAt: z.string(),
  settings: appSettingsSchema,
  testSuites: z.array(testSuiteSchema),
  activityLog: z.array(activityEntrySchema),
  executionRuns: z.array(executionRunSchema),
  evidenceCases: z.array(evidenceCaseSchema),
  evidenceItems: z.array(evidenceItemSchema),
  evidenceFiles: z.array(storedFileSchema),
  knowledgeArticles: z.array(knowledgeArticleSchema),
  knowledgeCategories: z.array(knowledgeCategorySchema),
  knowledgeFiles: z.array(storedFileSchema),
});
export type BackupData = z.infer<typeof backupDataSchema>;

export function backupFileName(backup: Pick<BackupData, "exportedAt">): string {
  return `tevarion-backup-${backup.exportedAt.slice(0, 10)}.json`;
}

export function backupJson(backup: BackupData): string {
  return JSON.stringify(backup, null, 2);
}

// Files done out of files to do, for a progress line on long runs.
export type BackupProgress = (done: number, total: number) => void;

export function buildBackup(
  settings: AppSettings,
  testSuites: BackupData["testSuites"],
  activityLog: BackupData["activityLog"],
  executionRuns: BackupData["executionRuns"],
  evidenceCases: BackupData["evidenceCases"],
  evidenceItems: BackupData["evidenceItems"],
  evidenceFiles: StoredFile[],
  knowledgeArticles: KnowledgeArticle[],
  knowledgeCategories: BackupData["knowledgeCategories"],
  knowledgeFiles: StoredFile[],
): BackupData {
  const blanked = { ...settings };
  for (const provider of CLOUD_PROVIDER_IDS) blanked[provider] = { ...settings[provider], apiKey: "" };
  return {
    version: BACKUP_VERSION,
    exportedAt: nowIso(),
    settings: blanked,
    testSuites,
    activityLog,
    executionRuns,
    evidenceCases,
    evidenceItems,
    evidenceFiles,
    knowledgeArticles,
    knowledgeCategories,
    knowledgeFiles,
  };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Only the frame is checked here; the records are checked one by one on
// restore. Uses nothing outside itself, so a worker can run it from its source.
export function isBackupData(value: unknown): value is BackupData {
  const isRecord = (item: unknown): item is Record<string, unknown> => typeof item === "object" && item !== null && !Array.isArray(item);
  return (
    isRecord(value) &&
    (value.version === 1 || value.version === 2) &&
    isRecord(value.settings) &&
    Array.isArray(value.testSuites) &&
    Array.isArray(value.activityLog)
  );
}

const KB_EVIDENCE_REF = /kb-evidence:([A-Za-z0-9_-]+)/g;

// The files an article refers to, each once, with the first type given for it.
export function articleFileIds(article: Pick<KnowledgeArticle, "attachments" | "content">): Map<string, string> {
  const ids = new Map<string, string>();
  for (const attachment of article.attachments) if (!ids.has(attachment.id)) ids.set(attachment.id, attachment.mimeType);
  for (const [, id] of article.content.matchAll(KB_EVIDENCE_REF)) if (!ids.has(id)) ids.set(id, "");
  return ids;
}

// One file at a time, read and encoded only when it is wanted, so a large
// backup never holds more than one file's bytes at once.
async function* storedFiles(wanted: Map<string, string>, progress: () => void): AsyncGenerator<StoredFile> {
  const store = getEvidenceFileStore();
  for (const [id, mimeType] of wanted) {
    let file: StoredFile | null = null;
    try {
      const blob = await store.read(id);
      file = { id, mimeType: mimeType || blob.type, data: bytesToBase64(new Uint8Array(await blob.arrayBuffer())) };
    } catch {
      // A file that cannot be read stays out of the backup; its record goes in.
    }
    progress();
    if (file) yield file;
  }
}

async function collect<T>(items: AsyncIterable<T>): Promise<T[]> {
  const list: T[] = [];
  for await (const item of items) list.push(item);
  return list;
}

async function readAll() {
  const provider = getStorageProvider();
  const [settings, testSuites, activity, executionRuns, evidenceCases, evidenceItems, knowledgeArticles, knowledgeCategories] =
    await Promise.all([
      provider.getSettings(),
      provider.listTestSuites(),
      provider.listActivity(),
      provider.listExecutionRuns(),
      provider.listEvidenceCases(),
      provider.listEvidenceItems(),
      provider.listKnowledgeArticles(),
      provider.listKnowledgeCategories(),
    ]);
  return { settings, testSuites, activityLog: activity.entries, executionRuns, evidenceCases, evidenceItems, knowledgeArticles, knowledgeCategories };
}

async function planExport(onProgress?: BackupProgress) {
  const data = await readAll();
  const evidenceWanted = new Map<string, string>();
  for (const item of data.evidenceItems) if (!evidenceWanted.has(item.id)) evidenceWanted.set(item.id, item.mimeType);
  const knowledgeWanted = new Map<string, string>();
  for (const article of data.knowledgeArticles) {
    for (const [id, type] of articleFileIds(article)) if (!knowledgeWanted.has(id)) knowledgeWanted.set(id, type);
  }
  const total = evidenceWanted.size + knowledgeWanted.size;
  let done = 0;
  const step = () => onProgress?.(++done, total);
  return {
    evidenceFiles: () => storedFiles(evidenceWanted, step),
    knowledgeFiles: () => storedFiles(knowledgeWanted, step),
    build: (evidenceFiles: StoredFile[], knowledgeFiles: StoredFile[]) =>
      buildBackup(
        data.settings,
        data.testSuites,
        data.activityLog,
        data.executionRuns,
        data.evidenceCases,
        data.evidenceItems,
        evidenceFiles,
        data.knowledgeArticles,
        data.knowledgeCategories,
        knowledgeFiles,
      ),
  };
}

export async function exportAllData(onProgress?: BackupProgress): Promise<BackupData> {
  const plan = await planExport(onProgress);
  const evidenceFiles = await collect(plan.evidenceFiles());
  const knowledgeFiles = await collect(plan.knowledgeFiles());
  return plan.build(evidenceFiles, knowledgeFiles);
}

export interface BackupStream {
  exportedAt: string;
  // The bytes of backupJson(the backup), in order.
  chunks: AsyncIterable<Uint8Array<ArrayBuffer>>;
}

// The backup file's bytes, each file read when its turn to be written comes.
// The records are read first, so a storage failure fails before any byte.
export async function streamBackup(onProgress?: BackupProgress): Promise<BackupStream> {
  const plan = await planExport(onProgress);
  const frame = plan.build([], []);
  const members: Record<keyof BackupData, unknown> = {
    ...frame,
    evidenceFiles: plan.evidenceFiles(),
    knowledgeFiles: plan.knowledgeFiles(),
  };
  return { exportedAt: frame.exportedAt, chunks: utf8Chunks(jsonObjectPieces(members)) };
}

export interface ImportResult {
  suitesImported: number;
  activityImported: number;
  runsImported: number;
  evidenceImported: number;
  knowledgeImported: number;
  // Records and files of the backup that were not valid and were left out.
  skipped: number;
}

const recordId = z.object({ id: z.string().min(1) });

const SLICE_MS = 12;

// The records of one list that pass their schema; the rest are counted. A
// missing list is an empty one (older backups lack most of them). An id
// given again is a copy left out, so one record of each id is restored whole.
// Thousands of records take a while to check, so the page gets turns in between.
async function validRecords<T extends { id: string }>(
  list: unknown,
  schema: z.ZodType<T>,
  counter: { skipped: number },
  extra: (record: T) => boolean = () => true,
): Promise<T[]> {
  if (!Array.isArray(list)) {
    if (list !== undefined) counter.skipped++;
    return [];
  }
  const records: T[] = [];
  const seen = new Set<string>();
  let sliceStart = performance.now();
  for (const value of list) {
    if (schema.safeParse(value).success && recordId.safeParse(value).success && extra(value as T) && !seen.has((value as T).id)) {
      records.push(value as T);
      seen.add((value as T).id);
    } else counter.skipped++;
    if (performance.now() - sliceStart > SLICE_MS) {
      await yieldToPage();
      sliceStart = performance.now();
    }
  }
  return records;
}

function restoredSettings(current: AppSettings, backup: unknown): AppSettings {
  const source = isObject(backup) ? backup : {};
  const provider = aiProviderIdSchema.safeParse(source.activeProvider);
  const ollama = ollamaSettingsSchema.safeParse(source.ollama);
  const next: AppSettings = {
    ...current,
    activeProvider: provider.success ? provider.data : current.activeProvider,
    ollama: ollama.success ? { host: ollama.data.host, model: ollama.data.model } : current.ollama,
  };
  for (const id of CLOUD_PROVIDER_IDS) {
    const record = source[id];
    const model = isObject(record) && typeof record.model === "string" ? record.model : current[id].model;
    next[id] = { ...current[id], model };
  }
  return next;
}

export type BackupFileList = "evidenceFiles" | "knowledgeFiles";

// The bytes of the file at `index` of a backup's file list: by default its
// Base64 decoded, or from wherever the backup was opened (a worker holds the
// data of a large file).
export type FileBytes = (list: BackupFileList, index: number, file: StoredFile) => Promise<Uint8Array<ArrayBuffer>>;

// A file whose data is not valid Base64: it is skipped like an invalid record.
export class InvalidFileDataError extends Error {}

const decodedFileBytes: FileBytes = async (_list, _index, file) => {
  try {
    return base64ToBytes(file.data);
  } catch (error) {
    throw new InvalidFileDataError(errorMessage(error));
  }
};

async function writeFiles(
  raw: Record<string, unknown>,
  list: BackupFileList,
  wanted: Set<string>,
  counter: { skipped: number },
  step: () => void,
  fileBytes: FileBytes,
): Promise<void> {
  const store = getEvidenceFileStore();
  const files = raw[list];
  const indexOf = new Map(Array.isArray(files) ? files.map((file: unknown, index) => [file, index]) : []);
  for (const file of await validRecords(files, storedFileSchema, counter, (file) => isValidFileId(file.id))) {
    if (!wanted.has(file.id)) continue;
    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = await fileBytes(list, indexOf.get(file) ?? -1, file);
    } catch (error) {
      if (!(error instanceof InvalidFileDataError)) throw error;
      counter.skipped++;
      continue;
    }
    await store.write(file.id, new Blob([bytes], { type: file.mimeType || "application/octet-stream" }));
    step();
  }
}

// Adds what is missing, by id; nothing present is replaced except the model
// settings. API keys stay as they are.
export function importAllData(backup: BackupData, onProgress?: BackupProgress, fileBytes: FileBytes = decodedFileBytes): Promise<ImportResult> {
  return runExclusive(async () => {
    const raw = backup as unknown as Record<string, unknown>;
    const provider = getStorageProvider();
    const current = await readAll();
    const counter = { skipped: 0 };
    const has = <T extends { id: string }>(list: T[]) => {
      const ids = new Set(list.map((record) => record.id));
      return (record: { id: string }) => !ids.has(record.id);
    };

    // Bytes already on disk belong to present records: a backup never replaces them.
    const presentFiles = new Set(current.evidenceItems.map((item) => item.id));
    for (const article of current.knowledgeArticles) for (const id of articleFileIds(article).keys()) presentFiles.add(id);

    const suites = (await validRecords(raw.testSuites, storedTestSuiteSchema as unknown as z.ZodType<TestSuite>, counter)).filter(
      has(current.testSuites),
    );
    const activity = (await validRecords(raw.activityLog, activityEntrySchema, counter)).filter(has(current.activityLog));
    const runs = (await validRecords(raw.executionRuns, executionRunSchema, counter)).filter(has(current.executionRuns));
    const cases = (await validRecords(raw.evidenceCases, evidenceCaseSchema, counter)).filter(has(current.evidenceCases));
    // Item and attachment ids name files on disk, so they must be safe names.
    const items = (await validRecords(raw.evidenceItems, evidenceItemSchema, counter, (item) => isValidFileId(item.id))).filter(
      has(current.evidenceItems),
    );
    const categories = (await validRecords(raw.knowledgeCategories, knowledgeCategorySchema, counter)).filter(has(current.knowledgeCategories));
    const articles = (await validRecords(raw.knowledgeArticles, knowledgeArticleSchema, counter, (article) =>
      article.attachments.every((attachment) => isValidFileId(attachment.id)),
    )).filter(has(current.knowledgeArticles));

    // Only what landed counts: the store keeps another user's row of the same
    // id as it is, so such a record is skipped and its bytes are not written.
    const landed = async <T extends { id: string }>(saved: T[], read: () => Promise<{ id: string }[]>): Promise<T[]> => {
      if (saved.length === 0) return saved;
      const ids = new Set((await read()).map((record) => record.id));
      const kept = saved.filter((record) => ids.has(record.id));
      counter.skipped += saved.length - kept.length;
      return kept;
    };

    await provider.setSettings(restoredSettings(current.settings, raw.settings));
    await reloadSettings();

    for (const suite of suites) await provider.saveTestSuite(suite);
    const suitesLanded = await landed(suites, () => provider.listTestSuiteSummaries());
    await reloadTestSuites();

    // Oldest first, so the restored entries keep their order among themselves.
    for (const entry of [...activity].reverse()) await provider.logActivity(entry.message, entry.suiteId, entry.id);
    const activityLanded = await landed(activity, async () => (await provider.listActivity()).entries);

    for (const run of runs) await provider.saveExecutionRun(run);
    const runsLanded = await landed(runs, () => provider.listExecutionRunSummaries());
    await reloadExecutionRuns();

    for (const evidenceCase of cases) await provider.saveEvidenceCase(evidenceCase);
    await landed(cases, () => provider.listEvidenceCases());
    for (const item of items) await provider.saveEvidenceItem(item);
    const itemsLanded = await landed(items, () => provider.listEvidenceItems());

    for (const category of categories) await provider.saveKnowledgeCategory(category);
    await landed(categories, () => provider.listKnowledgeCategories());
    for (const article of articles) await provider.saveKnowledgeArticle(article);
    const articlesLanded = await landed(articles, () => provider.listKnowledgeArticles());

    const evidenceWanted = new Set(itemsLanded.map((item) => item.id).filter((id) => !presentFiles.has(id)));
    const knowledgeWanted = new Set<string>();
    for (const article of articlesLanded) {
      for (const id of articleFileIds(article).keys()) if (!presentFiles.has(id) && !evidenceWanted.has(id)) knowledgeWanted.add(id);
    }
    const total = evidenceWanted.size + knowledgeWanted.size;
    let done = 0;
    const step = () => onProgress?.(++done, total);

    await writeFiles(raw, "evidenceFiles", evidenceWanted, counter, step, fileBytes);
    await reloadEvidence();
    await writeFiles(raw, "knowledgeFiles", knowledgeWanted, counter, step, fileBytes);
    await reloadKnowledge();
    await reloadActivityLog();

    return {
      suitesImported: suitesLanded.length,
      activityImported: activityLanded.length,
      runsImported: runsLanded.length,
      evidenceImported: itemsLanded.length,
      knowledgeImported: articlesLanded.length,
      skipped: counter.skipped,
    };
  });
}

export interface DeleteResult {
  suitesDeleted: number;
  runsDeleted: number;
  evidenceDeleted: number;
  knowledgeDeleted: number;
}

// Settings, keys, tracker settings, the Kanban board and alarms are not in
// the database's entity tables and stay.
export function deleteAllData(): Promise<DeleteResult> {
  return runExclusive(async () => {
    const provider = getStorageProvider();
    const files = getEvidenceFileStore();
    const ignore = () => {};

    const suites = await provider.listTestSuites();
    for (const suite of suites) await provider.removeTestSuite(suite.id);
    await reloadTestSuites();

    const runs = await provider.listExecutionRuns();
    for (const run of runs) await provider.removeExecutionRun(run.id);

    const [items, cases] = await Promise.all([provider.listEvidenceItems(), provider.listEvidenceCases()]);
    for (const item of items) {
      await files.remove(item.id).catch(ignore);
      await provider.removeEvidenceItem(item.id);
    }
    for (const evidenceCase of cases) await provider.removeEvidenceCase(evidenceCase.id);
    await reloadExecutionRuns();
    await reloadEvidence();

    const [articles, categories] = await Promise.all([provider.listKnowledgeArticles(), provider.listKnowledgeCategories()]);
    for (const article of articles) {
      for (const id of articleFileIds(article).keys()) await files.remove(id).catch(ignore);
      await provider.removeKnowledgeArticle(article.id);
    }
    for (const category of categories) await provider.removeKnowledgeCategory(category.id);
    // The next load seeds the built-in categories again.
    await reloadKnowledge();

    await provider.clearActivity();
    await reloadActivityLog();

    return { suitesDeleted: suites.length, runsDeleted: runs.length, evidenceDeleted: items.length, knowledgeDeleted: articles.length };
  });
}

export const NOT_A_BACKUP_TEXT = "That file doesn't look like a valid backup.";
export const UNREADABLE_BACKUP_TEXT = "Couldn't read that backup file.";

// The chosen file's text as a backup, or an error carrying the text to show.
export function parseBackup(text: string): BackupData {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error(UNREADABLE_BACKUP_TEXT);
  }
  if (!isBackupData(value)) throw new Error(NOT_A_BACKUP_TEXT);
  return value;
}
