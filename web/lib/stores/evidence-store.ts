import type { EvidenceCase, EvidenceItem } from "@/lib/types/evidence";
import { createCachedStore, memoView, sameList, type CachedState, type LoadStatus } from "./cached-store";
import { registerUserStoreReload } from "./reload-user-stores";
import { getStorageProvider } from "./storage";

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
  status: LoadStatus;
  error: Error | undefined;
}

const EMPTY_VIEW: EvidenceView = Object.freeze({ evidenceItems: [], evidenceCases: [], loaded: false, status: "loading", error: undefined });

export const evidenceView = memoView<CachedState<EvidenceCache>, EvidenceView>((state) =>
  state.status === "ready"
    ? { ...state.value, loaded: true, status: "ready", error: undefined }
    : state.status === "failed"
      ? { ...EMPTY_VIEW, status: "failed", error: state.error }
      : EMPTY_VIEW,
);

export const getEvidenceSnapshot = () => evidenceView(evidenceStore.getState());
export const getServerEvidenceSnapshot = () => EMPTY_VIEW;

function change(update: (cache: EvidenceCache) => EvidenceCache): void {
  evidenceStore.update((current) => {
    const next = update(current);
    const same = sameList(current.evidenceItems, next.evidenceItems) && sameList(current.evidenceCases, next.evidenceCases);
    return same ? current : next;
  });
}

// Every action resolves true once stored.
export function saveEvidenceItem(item: EvidenceItem): Promise<boolean> {
  change((cache) => ({ ...cache, evidenceItems: [item, ...cache.evidenceItems.filter((cached) => cached.id !== item.id)] }));
  return evidenceStore.write(() => getStorageProvider().saveEvidenceItem(item));
}

// The item's file bytes are the caller's to remove.
export function removeEvidenceItem(id: string): Promise<boolean> {
  change((cache) => ({ ...cache, evidenceItems: cache.evidenceItems.filter((item) => item.id !== id) }));
  return evidenceStore.write(() => getStorageProvider().removeEvidenceItem(id));
}

export function saveEvidenceCase(evidenceCase: EvidenceCase): Promise<boolean> {
  change((cache) => ({
    ...cache,
    evidenceCases: [evidenceCase, ...cache.evidenceCases.filter((cached) => cached.id !== evidenceCase.id)],
  }));
  return evidenceStore.write(() => getStorageProvider().saveEvidenceCase(evidenceCase));
}

export function removeEvidenceCase(id: string): Promise<boolean> {
  change((cache) => ({ ...cache, evidenceCases: cache.evidenceCases.filter((evidenceCase) => evidenceCase.id !== id) }));
  return evidenceStore.write(() => getStorageProvider().removeEvidenceCase(id));
}
