import { describe, expect, test } from "vitest";
import { groupTools, noToolsMatchText, TOOL_CATEGORY_INFO, TOOL_IDS } from "./catalog";

const shape = (groups: ReturnType<typeof groupTools>) => groups.map((group) => [group.category, group.tools.map((tool) => tool.id)]);

describe("groupTools", () => {
  test("the catalogue holds the fourteen tools once each, in page order", () => {
    expect(TOOL_CATEGORY_INFO.flatMap((group) => group.tools.map((tool) => tool.id))).toEqual([...TOOL_IDS]);
  });

  test.each([
    {
      what: "pins in catalogue order whatever the pin order; emptied categories are dropped",
      pins: ["alarm", "jwt-decoder"],
      search: "",
      expected: [
        ["Pinned", ["jwt-decoder", "alarm"]],
        ["Data", ["json-formatter", "json-diff"]],
        ["Testing", ["regex-tester", "timestamp-converter"]],
        [
          "QA Workflow",
          ["test-data", "lorem-ipsum", "image-test-data", "media-compressor", "file-generator", "boundary-values", "uuid-generator", "bug-report"],
        ],
      ],
    },
    {
      what: "a search keeps matching names, lower-cased and trimmed",
      pins: [],
      search: "  JSON ",
      expected: [["Data", ["json-formatter", "json-diff"]]],
    },
    {
      what: "a search matches descriptions too, pinned ones included",
      pins: ["uuid-generator"],
      search: "bulk",
      expected: [["Pinned", ["uuid-generator"]]],
    },
    { what: "an unknown stored id pins nothing", pins: ["gone"], search: "alarm", expected: [["Utilities", ["alarm"]]] },
    { what: "nothing matches", pins: [], search: "xyz", expected: [] },
  ])("$what", ({ pins, search, expected }) => {
    expect(shape(groupTools(TOOL_CATEGORY_INFO, pins, search))).toEqual(expected);
  });

  test("the no-match line quotes the search as typed", () => {
    expect(noToolsMatchText("xyz ")).toBe('No tools match "xyz ".');
  });
});
