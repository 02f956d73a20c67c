import type { EvidenceCase, EvidenceItem, EvidenceKind } from "@/lib/types/evidence";

export const KIND_LABELS: Record<EvidenceKind, string> = {
  image: "Image",
  video: "Video",
  document: "Document",
  other: "File",
};

// "Image (PNG)"; a name without an extension shows "FILE".
export function fileTypeLabel(item: Pick<EvidenceItem, "kind" | "name">): string {
  const dot = item.name.lastIndexOf(".");
  const extension = dot < 0 ? "" : item.name.slice(dot + 1).toUpperCase();
  return `${KIND_LABELS[item.kind]} (${extension === "" ? "FILE" : extension})`;
}

const byUpdatedDescending = (a: EvidenceCase, b: EvidenceCase) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0);

// The live cases the list shows, most recently updated first.
export function shownCases(cases: readonly EvidenceCase[], search: string, pinnedOnly: boolean): EvidenceCase[] {
  const needle = search.trim().toLowerCase();
  return cases
    .filter((evidenceCase) => evidenceCase.deletedAt === null)
    .filter((evidenceCase) => evidenceCase.name.toLowerCase().includes(needle))
    .filter((evidenceCase) => !pinnedOnly || evidenceCase.pinned)
    .sort(byUpdatedDescending);
}

export interface CaseGroups {
  // False when no shown case is pinned: the list has no group headers.
  grouped: boolean;
  pinned: EvidenceCase[];
  unpinned: EvidenceCase[];
}

export function groupCases(shown: readonly EvidenceCase[]): CaseGroups {
  const pinned = shown.filter((evidenceCase) => evidenceCase.pinned);
  const unpinned = shown.filter((evidenceCase) => !evidenceCase.pinned);
  return { grouped: pinned.length > 0, pinned, unpinned };
}

export function deletedCases(cases: readonly EvidenceCase[]): EvidenceCase[] {
  return cases.filter((evidenceCase) => evidenceCase.deletedAt !== null);
}

// Vault items the attach dialog offers: those of live cases (and of cases it
// cannot find), in the store's order, matching the search by name.
export function attachableItems(items: readonly EvidenceItem[], cases: readonly EvidenceCase[], search: string): EvidenceItem[] {
  const binned = new Set(cases.filter((evidenceCase) => evidenceCase.deletedAt !== null).map((evidenceCase) => evidenceCase.id));
  const needle = search.trim().toLowerCase();
  return items.filter((item) => !binned.has(item.caseId) && (needle === "" || item.name.toLowerCase().includes(needle)));
}
