export interface DefectRef {
  key: string;
  url: string;
}

// "<key> (<url>)" items, as a filed bug writes them, joined by ", ". Only web
// addresses count, so nothing else is ever offered as a link.
const ITEM = /([^,]+?)\s+\((https?:\/\/[^)]*)\)/g;

export function parseDefectRefs(text: string): DefectRef[] {
  const refs: DefectRef[] = [];
  for (const match of text.matchAll(ITEM)) {
    const key = match[1].trim();
    if (key !== "") refs.push({ key, url: match[2] });
  }
  return refs;
}
