import { expect, test } from "vitest";
import { jsonObjectPieces, utf8Chunks } from "./json-writer";

async function* lazily(values: unknown[]): AsyncGenerator<unknown> {
  for (const value of values) yield value;
}

async function text(pieces: AsyncIterable<string>): Promise<string> {
  let all = "";
  for await (const piece of pieces) all += piece;
  return all;
}

const SHAPES: { what: string; object: Record<string, unknown> }[] = [
  { what: "no members", object: {} },
  { what: "empty lists and an empty object", object: { a: [], b: {}, c: [[]] } },
  { what: "scalars", object: { version: 2, on: true, none: null, at: "2026-12-16T00:00:00.000Z", n: -1.5e-7 } },
  { what: "nested lists and objects", object: { suites: [{ id: "s", cases: [{ steps: ["a", ["b", {}]] }] }, [], 3], settings: { a: { b: { c: [1] } } } } },
  { what: "unicode and text needing escapes", object: { s: ["é 漢字 😀", 'quote " backslash \\ tab \t', "line\nbreak\r\n", "\u0000\u001f\u2028\ud800"], "key\nwith \"escapes\"": "x" } },
  { what: "members stringify leaves out or turns to null", object: { gone: undefined, f: () => 1, list: [undefined, () => 1, NaN, Infinity], date: new Date(0), kept: 1 } },
  { what: "only members that are left out", object: { gone: undefined } },
];

test.each(SHAPES)("the pieces of $what join to JSON.stringify(x, null, 2)", async ({ object }) => {
  expect(await text(jsonObjectPieces(object))).toBe(JSON.stringify(object, null, 2));
});

test("lists given as async iterables are written like arrays, empty ones too", async () => {
  const files = [{ id: "f", data: "AAAA" }, { id: "g", data: "" }];
  const pieces = jsonObjectPieces({ version: 2, files: lazily(files), none: lazily([]), last: [] });
  expect(await text(pieces)).toBe(JSON.stringify({ version: 2, files, none: [], last: [] }, null, 2));
});

test("chunks are UTF-8 of the whole text, split only between pieces", async () => {
  const object = { items: Array.from({ length: 50 }, (_, i) => ({ i, name: `名前-${i}-😀` })) };
  const chunks: Uint8Array[] = [];
  for await (const chunk of utf8Chunks(jsonObjectPieces(object), 100)) chunks.push(chunk);
  expect(chunks.length).toBeGreaterThan(5);
  expect(Buffer.concat(chunks).toString("utf8")).toBe(JSON.stringify(object, null, 2));
});
