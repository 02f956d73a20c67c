import { describe, expect, test } from "vitest";
import { compareJsonTexts, diffJson, formatJson, type JsonDiffEntry } from "./json-tools";

describe("formatJson", () => {
  test.each([
    { style: "format" as const, text: '{"a":1,"b":[1,2]}', output: '{\n  "a": 1,\n  "b": [\n    1,\n    2\n  ]\n}' },
    { style: "minify" as const, text: ' {\n "a" : 1, "b": [1, 2] }', output: '{"a":1,"b":[1,2]}' },
  ])("$style", ({ style, text, output }) => {
    expect(formatJson(text, style)).toEqual({ ok: true, output });
  });

  test("a parse error gives the parser's message", () => {
    const outcome = formatJson("{oops", "format");
    expect(outcome.ok).toBe(false);
    expect(!outcome.ok && outcome.error).toMatch(/JSON/);
  });
});

describe("diffJson", () => {
  test.each<{ what: string; before: unknown; after: unknown; expected: JsonDiffEntry[] }>([
    {
      what: "a changed nested value and an added key",
      before: { a: 1, b: { c: 2 } },
      after: { a: 1, b: { c: 3 }, d: true },
      expected: [
        { kind: "changed", path: "b.c", before: 2, after: 3 },
        { kind: "added", path: "d", after: true },
      ],
    },
    { what: "a shorter array", before: [1, 2, 3], after: [1, 2], expected: [{ kind: "removed", path: "[2]", before: 3 }] },
    { what: "a longer nested array", before: { l: [1] }, after: { l: [1, { x: 1 }] }, expected: [{ kind: "added", path: "l[1]", after: { x: 1 } }] },
    { what: "an inherited name is not an own key", before: {}, after: { toString: 1 }, expected: [{ kind: "added", path: "toString", after: 1 }] },
    { what: "a removed inherited name", before: { constructor: 1 }, after: {}, expected: [{ kind: "removed", path: "constructor", before: 1 }] },
    { what: "a number against a text at the root", before: 1, after: "1", expected: [{ kind: "changed", path: "(root)", before: 1, after: "1" }] },
    {
      what: "an object against an array is one change",
      before: { k: { a: 1 } },
      after: { k: [1] },
      expected: [{ kind: "changed", path: "k", before: { a: 1 }, after: [1] }],
    },
    { what: "null against an object", before: null, after: {}, expected: [{ kind: "changed", path: "(root)", before: null, after: {} }] },
    {
      what: "keys of the before document first, then the new ones in the after order",
      before: { z: 1, a: 1 },
      after: { y: 2, a: 2, x: 3 },
      expected: [
        { kind: "removed", path: "z", before: 1 },
        { kind: "changed", path: "a", before: 1, after: 2 },
        { kind: "added", path: "y", after: 2 },
        { kind: "added", path: "x", after: 3 },
      ],
    },
    { what: "identical documents", before: { a: [1, { b: null }] }, after: { a: [1, { b: null }] }, expected: [] },
  ])("$what", ({ before, after, expected }) => {
    expect(diffJson(before, after)).toEqual(expected);
  });

  test("a __proto__ key from the parser is compared as data", () => {
    expect(compareJsonTexts('{"__proto__":{"a":1}}', '{"__proto__":{"a":2}}')).toEqual({
      ok: true,
      entries: [{ kind: "changed", path: "__proto__.a", before: 1, after: 2 }],
    });
  });

  test("a parse failure names the parser's message", () => {
    const outcome = compareJsonTexts("{}", "[1,");
    expect(outcome.ok).toBe(false);
    expect(!outcome.ok && outcome.error).toMatch(/^Invalid JSON: ./);
  });
});
