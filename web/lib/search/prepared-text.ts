// Searches match a query against the lower-cased texts of each record. Those
// are made once per record object, not on every keystroke: the stores replace
// a record whenever it changes, so a text kept for an object never goes stale.

// Never typed into a search field, so no query matches across two fields.
const SEPARATOR = "\u0000";

export interface SearchTexts<T extends object> {
  // The record's lower-cased search text.
  of(record: T): string;
  // Makes the texts of a freshly loaded list, so the first keystroke finds them ready.
  prepare(records: readonly T[]): void;
}

export function createSearchTexts<T extends object>(textsOf: (record: T) => readonly string[]): SearchTexts<T> {
  const made = new WeakMap<T, string>();
  const of = (record: T) => {
    let text = made.get(record);
    if (text === undefined) {
      text = textsOf(record).join(SEPARATOR).toLowerCase();
      made.set(record, text);
    }
    return text;
  };
  return {
    of,
    prepare(records) {
      for (const record of records) of(record);
    },
  };
}

export function normalizeQuery(text: string): string {
  return text.trim().toLowerCase();
}
