// Records in a recycle bin are removed for good this long after `deletedAt`.
export const DELETED_RETENTION_MS = 2_592_000_000;

interface Deletable {
  id: string;
  deletedAt?: string | null;
}

export function isPastRetention(record: Deletable, now: number): boolean {
  if (!record.deletedAt) return false;
  return now - Date.parse(record.deletedAt) > DELETED_RETENTION_MS;
}

// Removes expired records one after another and gives the list without them,
// in its order. A failed removal fails the whole load.
export async function purgeExpired<T extends Deletable>(
  list: T[],
  remove: (id: string) => Promise<void>,
  now: number = Date.now(),
): Promise<T[]> {
  const expired = list.filter((record) => isPastRetention(record, now));
  if (expired.length === 0) return list;
  for (const record of expired) await remove(record.id);
  const gone = new Set(expired.map((record) => record.id));
  return list.filter((record) => !gone.has(record.id));
}
