import { describe, expect, test } from "vitest";
import { generateLorem, LOREM_WORDS, loremAmount } from "./lorem-ipsum";

const words = new Set<string>(LOREM_WORDS);
const sentencePattern = /^[A-Z][a-z]*( [a-z]+){5,13}\.$/;

describe("Lorem Ipsum", () => {
  test.each([
    { unit: "characters", amount: 5, text: "Lorem" },
    { unit: "words", amount: 1, text: "Lorem" },
  ] as const)("$amount $unit with the start option is $text", ({ unit, amount, text }) => {
    expect(generateLorem(amount, unit, true)).toBe(text);
  });

  test("words and characters", () => {
    const list = generateLorem(40, "words", true).split(" ");
    expect(list).toHaveLength(40);
    expect(list.slice(0, 2)).toEqual(["Lorem", "ipsum"]);
    expect(list.slice(2).every((word) => words.has(word))).toBe(true);
    const plain = generateLorem(20_000, "characters", false);
    expect(plain).toHaveLength(20_000);
    expect(plain.startsWith(" ")).toBe(false);
    expect(generateLorem(30, "characters", true)).toMatch(/^Lorem ipsum [a-z ]{18}$/);
  });

  test("sentences and paragraphs", () => {
    const sentences = generateLorem(50, "sentences", true).split(/(?<=\.) /);
    expect(sentences).toHaveLength(50);
    expect(sentences[0]).toMatch(/^Lorem ipsum /);
    for (const sentence of sentences) expect(sentence).toMatch(sentencePattern);
    const paragraphs = generateLorem(6, "paragraphs", true).split("\n\n");
    expect(paragraphs).toHaveLength(6);
    expect(paragraphs[0]).toMatch(/^Lorem ipsum /);
    expect(paragraphs[1]).not.toMatch(/^Lorem ipsum /);
    for (const paragraph of paragraphs) {
      const count = paragraph.split(/(?<=\.) /).length;
      expect(count).toBeGreaterThanOrEqual(3);
      expect(count).toBeLessThanOrEqual(7);
    }
  });

  test.each([
    { text: "", unit: "words", amount: 1 },
    { text: "0", unit: "words", amount: 1 },
    { text: "abc", unit: "sentences", amount: 1 },
    { text: "9999", unit: "words", amount: 5_000 },
    { text: "9999", unit: "sentences", amount: 500 },
    { text: "9999", unit: "paragraphs", amount: 100 },
    { text: "99999", unit: "characters", amount: 20_000 },
  ] as const)("amount $text in $unit is $amount", ({ text, unit, amount }) => {
    expect(loremAmount(text, unit)).toBe(amount);
  });
});
