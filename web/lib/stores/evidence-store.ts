import { getStorageProvider } from "@/lib/storage";
import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { createCachedStore, memoView, sameList, writeInBackground } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";

interface EvidenceCache {
  evidenceItems: EvidenceItem[];
  evidenceCases: EvidenceCase[];
}

// Nothing is purged: cases wait in their recycle bin until deleted for good.
async function loadEvidence(): Promise<EvidenceCache> {
  const provider = getStorageProvider();
  const [evidenceItems, evidenceCases] = await Promise.all([provider.listEvidenceItems(), provider.listEvidenceCases()]);
  return { evidenceItems, evidenceCases };
}

export const evidenceStore = createCachedStore<EvidenceCache>({ load: loadEvidence });

export function reloadEvidence(): Promise<void> {
  return evidenceStore.reload();
}
registerUserStoreReload(reloadEvidence);

export interface EvidenceView extends EvidenceCache {
  loaded: boolean;
}

const EMPTY_VIEW: EvidenceView = Object.freeze({ evidenceItems: [], evidenceCases: [], loaded: false });

export const evidenceView = memoView<EvidenceCache, EvidenceView>((cache) =>
  cache === undefined ? EMPTY_VIEW : { ...cache, loaded: true },
);

export const getEvidenceSnapshot = () => evidenceView(evidenceStore.get());
export const getServerEvidenceSnapshot = () => EMPTY_VIEW;

function change(update: (cache: EvidenceCache) => EvidenceCache): void {
  const current = evidenceStore.get();
  if (current === undefined) return;
  const next = update(current);
  if (!sameList(current.evidenceItems, next.evidenceItems) || !sameList(current.evidenceCases, next.evidenceCases)) evidenceStore.set(next);
}

export function saveEvidenceItem(item: EvidenceItem): void {
  change((cache) => ({ ...cache, evidenceItems: [item, ...cache.evidenceItems.filter((cached) => cached.id !== item.id)] }));
  writeInBackground(getStorageProvider().saveEvidenceItem(item));
}

// The item's file bytes are the caller's to remove.
export function removeEvidenceItem(id: string): void {
  change((cache) => ({ ...cache, evidenceItems: cache.evidenceItems.filter((item) => item.id !== id) }));
  writeInBackground(getStorageProvider().removeEvidenceItem(id));
}

export function saveEvidenceCase(evidenceCase: EvidenceCase): void {
  change((cache) => ({
    ...cache,
    evidenceCases: [evidenceCase, ...cache.evidenceCases.filter((cached) => cached.id !== evidenceCase.id)],
  }));
  writeInBackground(getStorageProvider().saveEvidenceCase(evidenceCase));
}

export function removeEvidenceCase(id: string): void {
  change((cache) => ({ ...cache, evidenceCases: cache.evidenceCases.filter((evidenceCase) => evidenceCase.id !== id) }));
  writeInBackground(getStorageProvider().removeEvidenceCase(id));
}
