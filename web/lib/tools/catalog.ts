// The Toolbox catalogue, in page order. Icons and components are attached in
// components/tools; this module stays free of React so the grouping can be
// tested on its own.

export const TOOL_IDS = [
  "json-formatter",
  "json-diff",
  "regex-tester",
  "jwt-decoder",
  "timestamp-converter",
  "test-data",
  "lorem-ipsum",
  "image-test-data",
  "media-compressor",
  "file-generator",
  "boundary-values",
  "uuid-generator",
  "bug-report",
  "alarm",
] as const;

export type ToolId = (typeof TOOL_IDS)[number];

export interface ToolInfo {
  id: ToolId;
  name: string;
  description: string;
}

export interface ToolCategoryInfo {
  category: string;
  tools: readonly ToolInfo[];
}

export const TOOL_CATEGORY_INFO: readonly ToolCategoryInfo[] = [
  {
    category: "Data",
    tools: [
      { id: "json-formatter", name: "JSON Formatter", description: "Validate, pretty-print, or minify JSON" },
      { id: "json-diff", name: "JSON Diff", description: "Deep-compare two JSON documents" },
    ],
  },
  {
    category: "Testing",
    tools: [
      { id: "regex-tester", name: "Regex Tester", description: "Match highlighting and capture groups" },
      { id: "jwt-decoder", name: "JWT Decoder", description: "Decode header, payload, and expiry" },
      { id: "timestamp-converter", name: "Timestamp Converter", description: "Epoch ⇄ ISO and local time" },
    ],
  },
  {
    category: "QA Workflow",
    tools: [
      { id: "test-data", name: "Test Data Generator", description: "Names, emails, phones, dates" },
      { id: "lorem-ipsum", name: "Lorem Ipsum Generator", description: "By words, sentences, paragraphs, or characters" },
      { id: "image-test-data", name: "Image Test Data Generator", description: "Branded images by dimensions and file size" },
      { id: "media-compressor", name: "Media Compressor", description: "Shrink images and recordings for bug reports and uploads" },
      { id: "file-generator", name: "File Generator", description: "Test files by type, size, and content for upload testing" },
      { id: "boundary-values", name: "Boundary Values", description: "Numeric range and string-length cases" },
      { id: "uuid-generator", name: "UUID Generator", description: "Random v4 UUIDs in bulk" },
      { id: "bug-report", name: "Bug Report Template", description: "Consistent Markdown bug reports" },
    ],
  },
  {
    category: "Utilities",
    tools: [{ id: "alarm", name: "Alarm", description: "Set a time and get a loud alert when it arrives" }],
  },
];

export const DEFAULT_TOOL_ID: ToolId = "json-formatter";

export const PINNED_GROUP = "Pinned";

export interface ToolGroup<T extends ToolInfo> {
  category: string;
  tools: T[];
}

// Pinned tools (in catalogue order) form a first group and leave their own
// categories; the search then keeps the tools whose name or description holds
// the text. Empty groups are dropped at both steps.
export function groupTools<T extends ToolInfo>(
  categories: readonly { category: string; tools: readonly T[] }[],
  pinnedIds: readonly string[],
  search: string,
): ToolGroup<T>[] {
  const pinned = new Set(pinnedIds);
  const pinnedTools = categories.flatMap((group) => group.tools.filter((tool) => pinned.has(tool.id)));
  const groups: ToolGroup<T>[] = [
    ...(pinnedTools.length > 0 ? [{ category: PINNED_GROUP, tools: pinnedTools }] : []),
    ...categories.map((group) => ({ category: group.category, tools: group.tools.filter((tool) => !pinned.has(tool.id)) })),
  ].filter((group) => group.tools.length > 0);

  const needle = search.trim().toLowerCase();
  if (needle === "") return groups;
  return groups
    .map((group) => ({
      category: group.category,
      tools: group.tools.filter(
        (tool) => tool.name.toLowerCase().includes(needle) || tool.description.toLowerCase().includes(needle),
      ),
    }))
    .filter((group) => group.tools.length > 0);
}

export const noToolsMatchText = (search: string) => `No tools match "${search}".`;
