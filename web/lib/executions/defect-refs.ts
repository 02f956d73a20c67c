export interface DefectRef {
  key: string;
  url: string;
}

// "<key> (<url>)" items, as a filed bug writes them and as testers type
// them; keys hold no commas, so a list joined by ", " splits cleanly. Only
// web addresses count: anything else stays plain text with no link.
const DEFECT_REF = /([^,]+?)\s+\((https?:\/\/[^)]*)\)/g;

export function parseDefectRefs(text: string): DefectRef[] {
  return Array.from(text.matchAll(DEFECT_REF), (match) => ({ key: match[1].trim(), url: match[2] }));
}

// A filed bug's reference added to what the tester already has.
export function appendDefectRef(existing: string, reference: string): string {
  const current = existing.trim();
  return current === "" ? reference : `${current}, ${reference}`;
}
