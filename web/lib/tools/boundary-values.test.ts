import { describe, expect, test } from "vitest";
import {
  BOUNDARY_TEXTS,
  boundaryCsv,
  boundaryJson,
  boundaryMarkdown,
  CHARACTER_SETS,
  generateNumericCases,
  generateStringCases,
  repeatCharacters,
  shortForm,
  validateNumeric,
  validateString,
  valuesText,
} from "./boundary-values";

const BOTH = { includeInvalid: true, includeTypical: true };
const rows = (cases: { value: string; length?: number; valid: boolean; description: string }[]) =>
  cases.map((item) => [item.length ?? item.value, item.valid, item.description]);

describe("numeric boundary values", () => {
  test.each([
    {
      what: "0 to 100, standard",
      min: 0,
      max: 100,
      strategy: "standard" as const,
      options: BOTH,
      expected: [
        ["-1", false, "Below Minimum"],
        ["0", true, "Minimum"],
        ["1", true, "Minimum + 1"],
        ["50", true, "Typical Value"],
        ["99", true, "Maximum − 1"],
        ["100", true, "Maximum"],
        ["101", false, "Above Maximum"],
      ],
    },
    {
      what: "0 to 100 without invalid values",
      min: 0,
      max: 100,
      strategy: "standard" as const,
      options: { includeInvalid: false, includeTypical: true },
      expected: [
        ["0", true, "Minimum"],
        ["1", true, "Minimum + 1"],
        ["50", true, "Typical Value"],
        ["99", true, "Maximum − 1"],
        ["100", true, "Maximum"],
      ],
    },
    {
      what: "0 to 1: the maximum's own entry is skipped",
      min: 0,
      max: 1,
      strategy: "standard" as const,
      options: { includeInvalid: true, includeTypical: false },
      expected: [
        ["-1", false, "Below Minimum"],
        ["0", true, "Minimum"],
        ["1", true, "Minimum + 1"],
        ["2", false, "Above Maximum"],
      ],
    },
    {
      what: "0 to 2, extended: the first description wins",
      min: 0,
      max: 2,
      strategy: "extended" as const,
      options: { includeInvalid: false, includeTypical: false },
      expected: [
        ["0", true, "Minimum"],
        ["1", true, "Minimum + 1"],
        ["2", true, "Minimum + 2"],
      ],
    },
    {
      what: "1 to 5, extended: the typical 3 is already Minimum + 2",
      min: 1,
      max: 5,
      strategy: "extended" as const,
      options: BOTH,
      expected: [
        ["-1", false, "Well Below Minimum"],
        ["0", false, "Below Minimum"],
        ["1", true, "Minimum"],
        ["2", true, "Minimum + 1"],
        ["3", true, "Minimum + 2"],
        ["4", true, "Maximum − 1"],
        ["5", true, "Maximum"],
        ["6", false, "Above Maximum"],
        ["7", false, "Well Above Maximum"],
      ],
    },
    {
      what: "a negative range with a half rounded upward",
      min: -5,
      max: 0,
      strategy: "standard" as const,
      options: { includeInvalid: false, includeTypical: true },
      expected: [
        ["-5", true, "Minimum"],
        ["-4", true, "Minimum + 1"],
        ["-2", true, "Typical Value"],
        ["-1", true, "Maximum − 1"],
        ["0", true, "Maximum"],
      ],
    },
    {
      what: "decimals are written as the platform writes them",
      min: 0.5,
      max: 10,
      strategy: "standard" as const,
      options: { includeInvalid: false, includeTypical: true },
      expected: [
        ["0.5", true, "Minimum"],
        ["1.5", true, "Minimum + 1"],
        ["5", true, "Typical Value"],
        ["9", true, "Maximum − 1"],
        ["10", true, "Maximum"],
      ],
    },
  ])("$what", ({ min, max, strategy, options, expected }) => {
    expect(rows(generateNumericCases(min, max, strategy, options))).toEqual(expected);
  });

  test.each([
    { min: "", max: "10", message: BOUNDARY_TEXTS.numericMissing },
    { min: "1", max: "abc", message: BOUNDARY_TEXTS.numericMissing },
    { min: "1", max: "Infinity", message: BOUNDARY_TEXTS.numericMissing },
    { min: "5", max: "5", message: BOUNDARY_TEXTS.numericOrder },
    { min: "6", max: "5", message: BOUNDARY_TEXTS.numericOrder },
    { min: "-1.5", max: "2", message: null },
  ])("validation of $min to $max", ({ min, max, message }) => {
    expect(validateNumeric(min, max)).toBe(message);
  });
});

describe("string-length boundary values", () => {
  test("1 to 255, ASCII: length 0 is the empty string, not below the minimum", () => {
    const cases = generateStringCases(1, 255, "ascii", BOTH);
    expect(rows(cases)).toEqual([
      [0, false, "Empty String"],
      [1, true, "Minimum Length"],
      [2, true, "Minimum Length + 1"],
      [128, true, "Typical Length"],
      [254, true, "Maximum Length − 1"],
      [255, true, "Maximum Length"],
      [256, false, "Above Maximum Length"],
    ]);
    expect(cases.slice(0, 3).map((item) => item.value)).toEqual(["", "A", "AB"]);
    expect(cases.every((item) => Array.from(item.value).length === item.length)).toBe(true);
  });

  test("0 to 10: the empty string is valid", () => {
    expect(rows(generateStringCases(0, 10, "ascii", { includeInvalid: false, includeTypical: false }))).toEqual([
      [0, true, "Empty String"],
      [1, true, "Minimum Length + 1"],
      [9, true, "Maximum Length − 1"],
      [10, true, "Maximum Length"],
    ]);
  });

  test.each([
    { set: "emoji" as const, length: 7, value: "😀🚀✅🔥🎯🧪😀" },
    { set: "whitespace" as const, length: 3, value: " \t " },
    { set: "unicode" as const, length: 16, value: "ÀÉÎÕÜñçßÆØ日本語한글À" },
  ])("$set of length $length", ({ set, length, value }) => {
    const characters = CHARACTER_SETS.find((entry) => entry.id === set)!.characters;
    expect(repeatCharacters(characters, length)).toBe(value);
  });

  test("the six character sets", () => {
    expect(CHARACTER_SETS.map((set) => [set.id, Array.from(set.characters).length])).toEqual([
      ["ascii", 62],
      ["alphanumeric", 62],
      ["unicode", 15],
      ["emoji", 6],
      ["whitespace", 2],
      ["special", 29],
    ]);
  });

  test.each([
    { min: "", max: "10", message: BOUNDARY_TEXTS.stringMissing },
    { min: "1.5", max: "10", message: BOUNDARY_TEXTS.stringMissing },
    { min: "-1", max: "10", message: BOUNDARY_TEXTS.stringNegative },
    { min: "5", max: "4", message: BOUNDARY_TEXTS.stringOrder },
    { min: "5", max: "5", message: null },
    { min: "0", max: "1000000", message: null },
    { min: "0", max: "1000001", message: BOUNDARY_TEXTS.stringTooLong },
  ])("validation of $min to $max", ({ min, max, message }) => {
    expect(validateString(min, max)).toBe(message);
  });

  test.each([
    { what: "empty", value: "", short: '""' },
    { what: "40 characters", value: "a".repeat(40), short: "a".repeat(40) },
    { what: "41 characters", value: "a".repeat(41), short: `${"a".repeat(40)}…` },
    { what: "41 emoji, cut by code points", value: "😀".repeat(41), short: `${"😀".repeat(40)}…` },
    { what: "40 emoji", value: "😀".repeat(40), short: "😀".repeat(40) },
  ])("short form of $what", ({ value, short }) => {
    expect(shortForm(value)).toBe(short);
  });
});

describe("boundary outputs", () => {
  const numeric = { mode: "numeric" as const, cases: generateNumericCases(0, 1, "standard", { includeInvalid: false, includeTypical: false }) };
  // 18 and 19 characters: the second ends in the bar.
  const special = { mode: "string" as const, cases: generateStringCases(18, 19, "special", { includeInvalid: false, includeTypical: false }) };

  test("numeric", () => {
    expect(valuesText(numeric.cases)).toBe("0\n1");
    expect(boundaryCsv(numeric)).toBe("Value,Status,Description\n0,Valid,Minimum\n1,Valid,Minimum + 1");
    expect(boundaryMarkdown(numeric)).toBe("| Value | Status | Description |\n|---|---|---|\n| 0 | Valid | Minimum |\n| 1 | Valid | Minimum + 1 |");
    expect(JSON.parse(boundaryJson(numeric))).toEqual([
      { value: "0", status: "Valid", description: "Minimum" },
      { value: "1", status: "Valid", description: "Minimum + 1" },
    ]);
    expect(boundaryJson(numeric)).toContain('\n  {\n    "value": "0",');
  });

  test("a bar is escaped in the Markdown table, a comma quoted in the CSV", () => {
    expect(boundaryMarkdown(special).split("\n")).toEqual([
      "| Length | Value | Status | Description |",
      "|---|---|---|---|",
      "| 18 | !@#$%^&*()_+-=[]{} | Valid | Minimum Length |",
      "| 19 | !@#$%^&*()_+-=[]{}\\| | Valid | Minimum Length + 1 |",
    ]);
    const withComma = { mode: "string" as const, cases: generateStringCases(21, 22, "special", { includeInvalid: false, includeTypical: false }) };
    expect(boundaryCsv(withComma).split("\n")).toEqual([
      "Length,Value,Status,Description",
      "21,!@#$%^&*()_+-=[]{}|;:,Valid,Minimum Length",
      '22,"!@#$%^&*()_+-=[]{}|;:,",Valid,Minimum Length + 1',
    ]);
    expect(JSON.parse(boundaryJson(special))[1]).toEqual({ length: 19, value: "!@#$%^&*()_+-=[]{}|", status: "Valid", description: "Minimum Length + 1" });
  });

  test("a quote inside a CSV value is doubled", () => {
    const quoted = { mode: "numeric" as const, cases: [{ value: 'a"b', valid: true, description: "x" }] };
    expect(boundaryCsv(quoted)).toBe('Value,Status,Description\n"a""b",Valid,x');
  });

  test("a long value is shortened in the Markdown table and kept whole in the values", () => {
    const description = { mode: "string" as const, cases: generateStringCases(0, 1000, "ascii", { includeInvalid: false, includeTypical: false }) };
    const longest = description.cases.at(-1)!;
    expect(longest.value).toHaveLength(1000);
    expect(boundaryMarkdown(description).split("\n").at(-1)).toBe(`| 1000 | ${longest.value.slice(0, 40)}… | Valid | Maximum Length |`);
    expect(valuesText(description.cases).split("\n").at(-1)).toBe(longest.value);
  });
});
