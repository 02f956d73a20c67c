export const MAX_UUIDS = 100;

// Not a number, or 0, counts as 1; the rest is held to 1…100.
export function uuidCount(text: string): number {
  const number = Math.trunc(Number(text));
  if (Number.isNaN(number) || number === 0) return 1;
  return Math.min(MAX_UUIDS, Math.max(1, number));
}

export function generateUuids(count: number, randomUuid: () => string = () => crypto.randomUUID()): string[] {
  return Array.from({ length: count }, randomUuid);
}
