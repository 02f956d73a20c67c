import { describe, expect, test } from "vitest";
import { parseDefectRefs } from "./defect-refs";

describe("parseDefectRefs", () => {
  test.each([
    ["a filed bug", "PROJ-1 (https://jira.example/browse/PROJ-1)", [{ key: "PROJ-1", url: "https://jira.example/browse/PROJ-1" }]],
    [
      "two filed bugs joined by a comma",
      "PROJ-1 (https://a.example/1), #42 (http://b.example/42)",
      [
        { key: "PROJ-1", url: "https://a.example/1" },
        { key: "#42", url: "http://b.example/42" },
      ],
    ],
    ["a bare key", "BUG-123", []],
    ["empty text", "", []],
    ["a scheme that is not the web", "X-1 (javascript:alert(1))", []],
    ["a file address", "X-1 (file:///etc/passwd)", []],
    ["no space before the bracket", "X-1(https://a.example)", []],
    ["a key with spaces, trimmed", "  Card 7  (https://trello.example/c/7)", [{ key: "Card 7", url: "https://trello.example/c/7" }]],
    ["free text around an item", "see BUG-9 (https://x.example/9) again", [{ key: "see BUG-9", url: "https://x.example/9" }]],
    ["an unclosed bracket", "X-1 (https://a.example", []],
  ])("%s", (_, text, expected) => {
    expect(parseDefectRefs(text)).toEqual(expected);
  });
});
