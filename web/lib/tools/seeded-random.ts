// A small deterministic random source: the seed text is hashed to a 32-bit
// state, and each draw is one Mulberry32 step, so a seed always replays the
// same sequence.

export type RandomSource = () => number;

export function seedState(seed: string): number {
  let h = (0x6a09e667 ^ seed.length) >>> 0;
  for (let i = 0; i < seed.length; i++) {
    h = Math.imul(h ^ seed.charCodeAt(i), 0xcc9e2d51);
    h = ((h << 13) | (h >>> 19)) >>> 0;
  }
  return h >>> 0;
}

export function mulberry32(state: number): RandomSource {
  let a = state >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Without a seed every run differs.
export function randomSourceFor(seed: string, randomState: () => number = randomUint32): RandomSource {
  return mulberry32(seed === "" ? randomState() : seedState(seed));
}

function randomUint32(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

export const pick = <T>(random: RandomSource, list: readonly T[]): T => list[Math.floor(random() * list.length)];

export const wholeNumber = (random: RandomSource, lo: number, hi: number): number => Math.floor(random() * (hi - lo + 1)) + lo;

export function hexDigits(random: RandomSource, count: number): string {
  let text = "";
  for (let i = 0; i < count; i++) text += Math.floor(random() * 16).toString(16);
  return text;
}

export const letter = (random: RandomSource): string => String.fromCharCode(65 + Math.floor(random() * 26));
