export type BoundaryMode = "numeric" | "string";
export type BoundaryStrategy = "standard" | "extended";
export type CharacterSetId = "ascii" | "alphanumeric" | "unicode" | "emoji" | "whitespace" | "special";

export interface BoundaryCase {
  value: string;
  // String mode only.
  length?: number;
  valid: boolean;
  description: string;
}

export interface BoundaryResults {
  mode: BoundaryMode;
  cases: BoundaryCase[];
}

const LETTERS_AND_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

export const CHARACTER_SETS: readonly { id: CharacterSetId; label: string; characters: string }[] = [
  { id: "ascii", label: "ASCII", characters: LETTERS_AND_DIGITS },
  { id: "alphanumeric", label: "Alphanumeric", characters: LETTERS_AND_DIGITS },
  { id: "unicode", label: "Unicode", characters: "ÀÉÎÕÜñçßÆØ日本語한글" },
  { id: "emoji", label: "Emoji", characters: "😀🚀✅🔥🎯🧪" },
  { id: "whitespace", label: "Whitespace", characters: " \t" },
  { id: "special", label: "Special Characters", characters: "!@#$%^&*()_+-=[]{}|;:,.<>?/~`" },
];

export const NUMERIC_PRESETS: readonly { label: string; min: number; max: number }[] = [
  { label: "Age", min: 0, max: 120 },
  { label: "Percentage", min: 0, max: 100 },
  { label: "Quantity", min: 1, max: 999 },
  { label: "Price (cents)", min: 0, max: 999999 },
  { label: "Rating", min: 1, max: 5 },
  { label: "Port Number", min: 0, max: 65535 },
];

export const STRING_PRESETS: readonly { label: string; min: number; max: number; charset: CharacterSetId }[] = [
  { label: "Username", min: 3, max: 20, charset: "alphanumeric" },
  { label: "Password", min: 8, max: 32, charset: "special" },
  { label: "Product Name", min: 1, max: 255, charset: "ascii" },
  { label: "Email Local Part", min: 1, max: 64, charset: "alphanumeric" },
  { label: "API Key", min: 32, max: 64, charset: "alphanumeric" },
  { label: "Description", min: 0, max: 1000, charset: "ascii" },
];

// Longer texts would take the page's memory and time for no test worth running.
export const MAX_STRING_LENGTH = 1_000_000;

export const BOUNDARY_TEXTS = {
  numericMissing: "Enter both a minimum and maximum value.",
  numericOrder: "Maximum value must be greater than minimum.",
  stringMissing: "Enter both a minimum and maximum length.",
  stringNegative: "Minimum length can't be negative.",
  stringOrder: "Maximum length must be greater than or equal to minimum length.",
  stringTooLong: "Maximum length can't be more than 1,000,000.",
} as const;

const readNumber = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));

export function validateNumeric(minText: string, maxText: string): string | null {
  const min = readNumber(minText);
  const max = readNumber(maxText);
  if (!Number.isFinite(min) || !Number.isFinite(max)) return BOUNDARY_TEXTS.numericMissing;
  if (min >= max) return BOUNDARY_TEXTS.numericOrder;
  return null;
}

export function validateString(minText: string, maxText: string): string | null {
  const min = readNumber(minText);
  const max = readNumber(maxText);
  if (!Number.isInteger(min) || !Number.isInteger(max)) return BOUNDARY_TEXTS.stringMissing;
  if (min < 0) return BOUNDARY_TEXTS.stringNegative;
  if (max < min) return BOUNDARY_TEXTS.stringOrder;
  if (max > MAX_STRING_LENGTH) return BOUNDARY_TEXTS.stringTooLong;
  return null;
}

const MINUS = "\u2212";

const NUMERIC_MIN_DESCRIPTIONS: Readonly<Record<number, string>> = {
  [-2]: "Well Below Minimum",
  [-1]: "Below Minimum",
  0: "Minimum",
  1: "Minimum + 1",
  2: "Minimum + 2",
};
const NUMERIC_MAX_DESCRIPTIONS: Readonly<Record<number, string>> = {
  [-2]: `Maximum ${MINUS} 2`,
  [-1]: `Maximum ${MINUS} 1`,
  0: "Maximum",
  1: "Above Maximum",
  2: "Well Above Maximum",
};
const STRING_MIN_DESCRIPTIONS: Readonly<Record<number, string>> = {
  [-1]: "Below Minimum Length",
  0: "Minimum Length",
  1: "Minimum Length + 1",
};
const STRING_MAX_DESCRIPTIONS: Readonly<Record<number, string>> = {
  [-1]: `Maximum Length ${MINUS} 1`,
  0: "Maximum Length",
  1: "Above Maximum Length",
};

const STANDARD_OFFSETS = [-1, 0, 1];
const EXTENDED_OFFSETS = [-2, -1, 0, 1, 2];

export interface BoundaryOptions {
  includeInvalid: boolean;
  includeTypical: boolean;
}

// Halves round upward, as Math.round does.
const middle = (min: number, max: number) => Math.round((min + max) / 2);

export function generateNumericCases(min: number, max: number, strategy: BoundaryStrategy, options: BoundaryOptions): BoundaryCase[] {
  const offsets = strategy === "extended" ? EXTENDED_OFFSETS : STANDARD_OFFSETS;
  const seen = new Set<number>();
  const found: { number: number; entry: BoundaryCase }[] = [];
  const add = (value: number, description: string) => {
    if (seen.has(value)) return;
    const valid = min <= value && value <= max;
    if (!valid && !options.includeInvalid) return;
    seen.add(value);
    found.push({ number: value, entry: { value: String(value), valid, description } });
  };
  for (const offset of offsets) add(min + offset, NUMERIC_MIN_DESCRIPTIONS[offset]);
  if (options.includeTypical) add(middle(min, max), "Typical Value");
  for (const offset of offsets) add(max + offset, NUMERIC_MAX_DESCRIPTIONS[offset]);
  return found.sort((a, b) => a.number - b.number).map((item) => item.entry);
}

// Characters are code points, so an emoji counts as one.
export function repeatCharacters(characters: string, length: number): string {
  const points = Array.from(characters);
  const whole = Math.floor(length / points.length);
  return points.join("").repeat(whole) + points.slice(0, length % points.length).join("");
}

export function characterSet(id: CharacterSetId): string {
  return (CHARACTER_SETS.find((set) => set.id === id) ?? CHARACTER_SETS[0]).characters;
}

export function generateStringCases(min: number, max: number, charset: CharacterSetId, options: BoundaryOptions): BoundaryCase[] {
  const characters = characterSet(charset);
  const seen = new Set<number>();
  const found: BoundaryCase[] = [];
  const add = (length: number, description: string) => {
    if (length < 0 || seen.has(length)) return;
    const valid = min <= length && length <= max;
    if (!valid && !options.includeInvalid) return;
    seen.add(length);
    found.push({ value: repeatCharacters(characters, length), length, valid, description });
  };
  add(0, "Empty String");
  for (const offset of STANDARD_OFFSETS) add(min + offset, STRING_MIN_DESCRIPTIONS[offset]);
  if (options.includeTypical) add(middle(min, max), "Typical Length");
  for (const offset of STANDARD_OFFSETS) add(max + offset, STRING_MAX_DESCRIPTIONS[offset]);
  return found.sort((a, b) => (a.length ?? 0) - (b.length ?? 0));
}

const SHORT_FORM_POINTS = 40;

// Cut by code points, so an emoji is never split into half a pair.
export function shortForm(value: string): string {
  if (value === "") return '""';
  let count = 0;
  let end = 0;
  for (const point of value) {
    if (count === SHORT_FORM_POINTS) return `${value.slice(0, end)}…`;
    count++;
    end += point.length;
  }
  return value;
}

export const statusText = (valid: boolean) => (valid ? "Valid" : "Invalid");

export const caseCountText = (count: number) => `${count} ${count === 1 ? "test case" : "test cases"}`;

export function valuesText(cases: readonly BoundaryCase[]): string {
  return cases.map((item) => item.value).join("\n");
}

const csvField = (text: string) => (/[",\n\r]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

export function boundaryCsv(results: BoundaryResults): string {
  const header = results.mode === "string" ? "Length,Value,Status,Description" : "Value,Status,Description";
  const rows = results.cases.map((item) => {
    const cells = [item.value, statusText(item.valid), item.description];
    if (results.mode === "string") cells.unshift(String(item.length ?? 0));
    return cells.map(csvField).join(",");
  });
  return [header, ...rows].join("\n");
}

export function boundaryJson(results: BoundaryResults): string {
  const rows = results.cases.map((item) =>
    results.mode === "string"
      ? { length: item.length ?? 0, value: item.value, status: statusText(item.valid), description: item.description }
      : { value: item.value, status: statusText(item.valid), description: item.description },
  );
  return JSON.stringify(rows, null, 2);
}

// A "|" would end the cell early and a line break would end the row.
const markdownCell = (text: string) => text.replace(/\|/g, "\\|").replace(/\r\n|\r|\n/g, "<br>");

export function boundaryMarkdown(results: BoundaryResults): string {
  const stringMode = results.mode === "string";
  const lines = stringMode
    ? ["| Length | Value | Status | Description |", "|---|---|---|---|"]
    : ["| Value | Status | Description |", "|---|---|---|"];
  for (const item of results.cases) {
    const cells = stringMode
      ? [String(item.length ?? 0), shortForm(item.value), statusText(item.valid), item.description]
      : [item.value, statusText(item.valid), item.description];
    lines.push(`| ${cells.map(markdownCell).join(" | ")} |`);
  }
  return lines.join("\n");
}
