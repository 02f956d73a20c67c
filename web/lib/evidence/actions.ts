// What the Evidence Vault and the attach dialog do to cases, files and their
// bytes. Record changes go through the evidence store (the screen changes at
// once, the write follows); file bytes are awaited, and every failure is told.
import { activityMessages } from "@/lib/activity/messages";
import { plural } from "@/lib/format";
import { downloadBlob } from "@/lib/host/download";
import { getEvidenceFileStore } from "@/lib/host/evidence-file-store";
import { fileFailureReason } from "@/lib/host/file-failure";
import { isValidFileId } from "@/lib/host/file-ids";
import { logActivity } from "@/lib/stores/activity-store";
import {
  evidenceStore,
  removeEvidenceCase,
  removeEvidenceItem,
  saveEvidenceCase,
  saveEvidenceItem,
} from "@/lib/stores/evidence-store";
import { toast } from "@/lib/toast";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { evidenceKindFor, readMediaFacts, typedBlob } from "./media";
import { sanitizeNotesHtml } from "./notes-html";
import { archiveFileName, buildArchive } from "./zip";

export const UPLOADS_CASE_NAME = "Test Executor Uploads";
export const DEFAULT_MIME_TYPE = "application/octet-stream";

const now = () => new Date().toISOString();

// Also the wording of Kanban's file failures: a host file failure gives its
// reason only, beside the file's name the caller shows.
export function errorText(error: unknown): string {
  return fileFailureReason(error);
}

// The records as they stand now, so a late save (notes, added files) builds on
// the latest version of a case rather than on what a screen once showed.
function cases(): EvidenceCase[] {
  return evidenceStore.get()?.evidenceCases ?? [];
}

function items(): EvidenceItem[] {
  return evidenceStore.get()?.evidenceItems ?? [];
}

export function findCase(id: string): EvidenceCase | undefined {
  return cases().find((evidenceCase) => evidenceCase.id === id);
}

function findItem(id: string): EvidenceItem | undefined {
  return items().find((item) => item.id === id);
}

export function itemsOfCase(caseId: string): EvidenceItem[] {
  return items().filter((item) => item.caseId === caseId);
}

// Saves the latest version of a case with the change and `updatedAt` now.
// Resolves with the case as saved once the write has landed; null when there
// is no such case or the write failed (the store has told the user).
async function touchCase(id: string, change: (evidenceCase: EvidenceCase) => Partial<EvidenceCase> = () => ({})): Promise<EvidenceCase | null> {
  const latest = findCase(id);
  if (!latest) return null;
  const next = { ...latest, ...change(latest), updatedAt: now() };
  return (await saveEvidenceCase(next)) ? next : null;
}

export function newCase(name: string): EvidenceCase {
  const time = now();
  return { id: crypto.randomUUID(), name: name.trim(), notes: "", pinned: false, createdAt: time, updatedAt: time, deletedAt: null };
}

// Cases.

// The case shows at once; its activity entry waits for the write.
export function createCase(name: string): EvidenceCase | null {
  if (name.trim() === "") return null;
  const evidenceCase = newCase(name);
  void saveEvidenceCase(evidenceCase).then((saved) => saved && logActivity(activityMessages.evidenceCaseCreated(evidenceCase.name)));
  return evidenceCase;
}

export async function renameCase(id: string, name: string): Promise<void> {
  const trimmed = name.trim();
  if (trimmed === "") return;
  await touchCase(id, () => ({ name: trimmed }));
}

export async function togglePinned(id: string): Promise<void> {
  await touchCase(id, (latest) => ({ pinned: !latest.pinned }));
}

// Resolves true once the notes are stored, false when there is no such case
// or the write failed.
export async function saveCaseNotes(id: string, html: string): Promise<boolean> {
  return (await touchCase(id, () => ({ notes: sanitizeNotesHtml(html) }))) !== null;
}

export async function recycleCase(id: string): Promise<void> {
  const recycled = await touchCase(id, () => ({ deletedAt: now() }));
  if (!recycled) return;
  toast.success(`Moved "${recycled.name}" to Recycle Bin.`);
  logActivity(activityMessages.evidenceCaseRecycled(recycled.name));
}

export async function recycleCases(ids: readonly string[]): Promise<void> {
  const outcomes = await Promise.all(ids.map((id) => touchCase(id, () => ({ deletedAt: now() }))));
  const recycled = outcomes.filter((evidenceCase) => evidenceCase !== null);
  if (recycled.length === 0) return;
  toast.success(`Moved ${plural(recycled.length, "case")} to Recycle Bin.`);
  logActivity(activityMessages.evidenceCasesRecycled(recycled.length));
}

export async function restoreCase(id: string): Promise<void> {
  const restored = await touchCase(id, () => ({ deletedAt: null }));
  if (!restored) return;
  toast.success(`Restored "${restored.name}".`);
  logActivity(activityMessages.evidenceCaseRestored(restored.name));
}

// Bytes first, then the record, so a record never outlives its bytes. A file
// already missing counts as removed; an id that cannot be a file name never
// had bytes stored under it.
// Resolves false when the record's removal did not land.
async function removeItemAndBytes(item: EvidenceItem): Promise<boolean> {
  if (isValidFileId(item.id)) await getEvidenceFileStore().remove(item.id);
  return removeEvidenceItem(item.id);
}

// Stops at the first file whose bytes cannot be removed; the case then stays
// in the Recycle Bin with the files that are left.
export async function deleteCaseForever(id: string): Promise<boolean> {
  const evidenceCase = findCase(id);
  if (!evidenceCase) return false;
  for (const item of itemsOfCase(id)) {
    try {
      if (!(await removeItemAndBytes(item))) return false;
    } catch (error) {
      toast.error(`Couldn't delete "${item.name}": ${errorText(error)}`);
      return false;
    }
  }
  if (!(await removeEvidenceCase(id))) return false;
  toast.success(`Permanently deleted "${evidenceCase.name}".`);
  logActivity(activityMessages.evidenceCaseDeletedForever(evidenceCase.name));
  return true;
}

// Files.

// One file into a case: its kind, a new id, its thumbnail and size worked out
// together and its bytes written and awaited. Resolves with its record, which
// is the caller's to save.
async function writeEvidenceFile(caseId: string, file: File): Promise<EvidenceItem> {
  const kind = evidenceKindFor(file.type, file.name);
  const id = crypto.randomUUID();
  const facts = await readMediaFacts(file, kind, file.name);
  await getEvidenceFileStore().write(id, file);
  return {
    id,
    caseId,
    name: file.name,
    kind,
    mimeType: file.type || DEFAULT_MIME_TYPE,
    size: file.size,
    width: facts.width,
    height: facts.height,
    thumbnailDataUrl: facts.thumbnailDataUrl,
    links: [],
    createdAt: now(),
  };
}

// One file into a case, bytes first, then its record.
export async function storeEvidenceFile(caseId: string, file: File): Promise<EvidenceItem> {
  const item = await writeEvidenceFile(caseId, file);
  saveEvidenceItem(item);
  return item;
}

// Picked or dropped files, in order, each shown once its bytes are stored.
// Stops at the first file that cannot be stored; those before it stay added.
export async function addFilesToCase(caseId: string, files: readonly File[]): Promise<EvidenceItem[]> {
  const added: EvidenceItem[] = [];
  let failure: { file: File; error: unknown } | undefined;
  for (const file of files) {
    try {
      const item = await writeEvidenceFile(caseId, file);
      saveEvidenceItem(item);
      added.push(item);
    } catch (error) {
      failure = { file, error };
      break;
    }
  }
  // In the same task as the last file's record, so the page redraws once for
  // both.
  const evidenceCase = added.length > 0 ? await touchCase(caseId) : null;
  if (failure) {
    toast.error(`Couldn't add "${failure.file.name}": ${errorText(failure.error)}`);
    return added;
  }
  if (evidenceCase) {
    toast.success(`Added ${plural(added.length, "file")}.`);
    logActivity(activityMessages.evidenceFilesAdded(added.length, evidenceCase.name));
  }
  return added;
}

export async function moveItem(itemId: string, targetCaseId: string): Promise<void> {
  const item = findItem(itemId);
  const target = findCase(targetCaseId);
  if (!item || !target || item.caseId === target.id) return;
  if (!(await saveEvidenceItem({ ...item, caseId: target.id }))) return;
  toast.success(`Moved "${item.name}" to "${target.name}"`);
}

// The bytes of an item, typed so the web view can show them.
export async function readItemBlob(item: Pick<EvidenceItem, "id" | "mimeType" | "name">): Promise<Blob> {
  return typedBlob(await getEvidenceFileStore().read(item.id), item.mimeType, item.name);
}

export async function duplicateItem(itemId: string): Promise<EvidenceItem | null> {
  const item = findItem(itemId);
  if (!item) return null;
  try {
    const bytes = await getEvidenceFileStore().read(item.id);
    const copy: EvidenceItem = { ...item, id: crypto.randomUUID(), name: `${item.name} (copy)`, createdAt: now() };
    await getEvidenceFileStore().write(copy.id, bytes);
    if (!(await saveEvidenceItem(copy))) return null;
    toast.success(`Duplicated "${item.name}"`);
    return copy;
  } catch (error) {
    toast.error(`Couldn't duplicate "${item.name}": ${errorText(error)}`);
    return null;
  }
}

export async function downloadItem(item: EvidenceItem): Promise<void> {
  try {
    await downloadBlob(await readItemBlob(item), item.name);
  } catch (error) {
    toast.error(`Couldn't download "${item.name}": ${errorText(error)}`);
  }
}

export async function deleteItem(itemId: string): Promise<boolean> {
  const item = findItem(itemId);
  if (!item) return false;
  try {
    if (!(await removeItemAndBytes(item))) return false;
  } catch (error) {
    toast.error(`Couldn't delete "${item.name}": ${errorText(error)}`);
    return false;
  }
  toast.success(`Deleted "${item.name}"`);
  logActivity(activityMessages.evidenceFileDeleted(item.name));
  return true;
}

export async function exportCaseZip(caseId: string): Promise<void> {
  const evidenceCase = findCase(caseId);
  if (!evidenceCase) return;
  const entries = itemsOfCase(caseId).map((item) => ({ name: item.name, read: () => getEvidenceFileStore().read(item.id) }));
  try {
    const archive = await buildArchive(entries);
    await downloadBlob(archive, archiveFileName(evidenceCase.name));
  } catch (error) {
    toast.error(`Couldn't export "${evidenceCase.name}": ${errorText(error)}`);
  }
}

// Uploads of the attach dialog go into one live case, made when missing.
export async function uploadsCase(): Promise<EvidenceCase> {
  await evidenceStore.ensureLoaded();
  const live = cases().find((evidenceCase) => evidenceCase.deletedAt === null && evidenceCase.name === UPLOADS_CASE_NAME);
  if (live) return live;
  const created = newCase(UPLOADS_CASE_NAME);
  saveEvidenceCase(created);
  return created;
}

// Strictly one file after another. `onStored` hears of each file as soon as
// it is in the vault, so a failure later on loses nothing already stored;
// the failure itself rejects.
export async function uploadToVault(files: readonly File[], onStored: (file: File, item: EvidenceItem) => void = () => {}): Promise<string[]> {
  const target = await uploadsCase();
  const ids: string[] = [];
  for (const file of files) {
    let item: EvidenceItem;
    try {
      item = await storeEvidenceFile(target.id, file);
    } catch (error) {
      throw new Error(`Couldn't upload "${file.name}": ${errorText(error)}`);
    }
    ids.push(item.id);
    onStored(file, item);
  }
  return ids;
}
