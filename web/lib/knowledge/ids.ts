// "kb-1767225600000-k3j9x2": the prefix, the time in milliseconds and up to
// six base-36 digits of a random fraction.
export function makeKnowledgeId(prefix: string, now: number = Date.now(), random: number = Math.random()): string {
  return `${prefix}-${now}-${random.toString(36).slice(2, 8)}`;
}
