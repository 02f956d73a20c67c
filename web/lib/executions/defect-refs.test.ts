import { describe, expect, test } from "vitest";
import { appendDefectRef, parseDefectRefs } from "./defect-refs";

describe("parseDefectRefs", () => {
  test.each([
    { description: "one item", text: "BUG-1 (https://jira.example.com/browse/BUG-1)", refs: [["BUG-1", "https://jira.example.com/browse/BUG-1"]] },
    {
      description: "two items joined by a comma, in order",
      text: "BUG-1 (https://a.example/1), #42 (http://b.example/issues/42)",
      refs: [
        ["BUG-1", "https://a.example/1"],
        ["#42", "http://b.example/issues/42"],
      ],
    },
    { description: "a key with inner spaces, trimmed", text: "  Login fails  (https://a.example/x)", refs: [["Login fails", "https://a.example/x"]] },
    { description: "plain text before an item stays out of the key past a comma", text: "see, BUG-2 (https://a.example/2)", refs: [["BUG-2", "https://a.example/2"]] },
    { description: "a bare key", text: "BUG-123", refs: [] },
    { description: "a key without a space before the bracket", text: "BUG-1(https://a.example/1)", refs: [] },
    { description: "a scheme other than http(s)", text: "BUG-1 (javascript:alert(1))", refs: [] },
    { description: "a file address", text: "BUG-1 (file:///etc/passwd)", refs: [] },
    { description: "an unclosed bracket", text: "BUG-1 (https://a.example/1", refs: [] },
    { description: "empty text", text: "", refs: [] },
  ])("$description", ({ text, refs }) => {
    expect(parseDefectRefs(text).map(({ key, url }) => [key, url])).toEqual(refs);
  });
});

test.each([
  { existing: "", reference: "BUG-1 (https://a.example/1)", joined: "BUG-1 (https://a.example/1)" },
  { existing: "  ", reference: "BUG-1 (https://a.example/1)", joined: "BUG-1 (https://a.example/1)" },
  { existing: "BUG-1 (https://a.example/1)", reference: "BUG-2 (https://a.example/2)", joined: "BUG-1 (https://a.example/1), BUG-2 (https://a.example/2)" },
])("appendDefectRef($existing, …) is $joined", ({ existing, reference, joined }) => {
  expect(appendDefectRef(existing, reference)).toBe(joined);
  expect(parseDefectRefs(joined)).toHaveLength(joined.split("), ").length);
});
