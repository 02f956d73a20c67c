export const LOREM_WORDS = [
  "lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit", "sed", "do", "eiusmod", "tempor",
  "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua", "enim", "ad", "minim", "veniam", "quis", "nostrud",
  "exercitation", "ullamco", "laboris", "nisi", "aliquip", "ex", "ea", "commodo", "consequat", "duis", "aute", "irure",
  "in", "reprehenderit", "voluptate", "velit", "esse", "cillum", "eu", "fugiat", "nulla", "pariatur", "excepteur",
  "sint", "occaecat", "cupidatat", "non", "proident", "sunt", "culpa", "qui", "officia", "deserunt", "mollit", "anim",
  "id", "est", "laborum",
] as const;

export const LOREM_UNITS = [
  { id: "words", label: "Words", max: 5_000 },
  { id: "sentences", label: "Sentences", max: 500 },
  { id: "paragraphs", label: "Paragraphs", max: 100 },
  { id: "characters", label: "Characters", max: 20_000 },
] as const;

export type LoremUnit = (typeof LOREM_UNITS)[number]["id"];

export const unitMax = (unit: LoremUnit) => LOREM_UNITS.find((item) => item.id === unit)?.max ?? 1;

export function loremAmount(text: string, unit: LoremUnit): number {
  const number = Math.trunc(Number(text));
  if (text.trim() === "" || Number.isNaN(number) || number === 0) return 1;
  return Math.min(unitMax(unit), Math.max(1, number));
}

type Random = () => number;

const between = (random: Random, lo: number, hi: number) => Math.floor(random() * (hi - lo + 1)) + lo;
const word = (random: Random) => LOREM_WORDS[Math.floor(random() * LOREM_WORDS.length)];
const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

function sentence(random: Random, lorem: boolean): string {
  const words = Array.from({ length: between(random, 6, 14) }, () => word(random) as string);
  if (lorem) words.splice(0, 2, "lorem", "ipsum");
  return `${capitalised(words.join(" "))}.`;
}

const sentences = (random: Random, count: number, lorem: boolean) =>
  Array.from({ length: count }, (_, i) => sentence(random, lorem && i === 0)).join(" ");

export function generateLorem(amount: number, unit: LoremUnit, startWithLorem: boolean, random: Random = Math.random): string {
  switch (unit) {
    case "words": {
      const words: string[] = Array.from({ length: amount }, () => word(random));
      if (startWithLorem) words.splice(0, 2, ...["Lorem", "ipsum"].slice(0, amount));
      return words.join(" ");
    }
    case "sentences":
      return sentences(random, amount, startWithLorem);
    case "paragraphs":
      return Array.from({ length: amount }, (_, i) => sentences(random, between(random, 3, 7), startWithLorem && i === 0)).join("\n\n");
    case "characters": {
      let text = word(random) as string;
      while (text.length < amount) text += ` ${word(random)}`;
      text = text.slice(0, amount);
      return startWithLorem ? `Lorem ipsum ${text.slice(12)}`.slice(0, amount) : text;
    }
  }
}
