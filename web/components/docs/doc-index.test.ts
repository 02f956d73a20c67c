import { describe, expect, test } from "vitest";
import { RELEASE_NOTES } from "./release-notes";
import { WHATS_NEW } from "@/components/settings/whats-new";
import { DOC_CATEGORIES, DOC_SECTIONS, DOC_SECTION_IDS, searchDocSections } from "./doc-index";

describe("the guide's search", () => {
  test.each([
    ["ollama", ["choose-provider", "ollama-setup"]],
    ["OLLAMA", ["choose-provider", "ollama-setup"]],
    ["privacy", ["data-privacy", "backups"]],
    ["  Privacy  ", ["data-privacy", "backups"]],
    ["export", ["export-test-cases", "manage-test-suites", "backups"]],
    ["ctrl k", ["global-search"]],
    ["troubleshooting", ["ollama-setup"]],
    ["4. edit", ["manual-editing"]],
    // Words of the prose alone do not match.
    ["qwen2.5-coder", []],
    ["xyz", []],
    ["   ", []],
  ])("%j finds %j", (query, ids) => {
    expect(searchDocSections(query).map((section) => section.id)).toEqual(ids);
  });

  test("seventeen sections, each category in first-appearance order, keywords lower case", () => {
    expect(DOC_SECTIONS.map((section) => section.id)).toEqual(DOC_SECTION_IDS);
    expect(DOC_SECTIONS).toHaveLength(17);
    expect([...new Set(DOC_SECTIONS.map((section) => section.category))]).toEqual(DOC_CATEGORIES);
    for (const section of DOC_SECTIONS) expect(section.keywords).toBe(section.keywords.toLowerCase());
  });
});

describe("release notes", () => {
  const counts = (releases: readonly { version: string; items: readonly string[] }[]) =>
    releases.map((release) => [release.version, release.items.length]);

  test("the Updates page: 46 items over six versions", () => {
    expect(counts(RELEASE_NOTES)).toEqual([
      ["1.5.0", 11],
      ["1.4.0", 8],
      ["1.3.0", 10],
      ["1.2.0", 2],
      ["1.1.0", 5],
      ["1.0.0", 10],
    ]);
  });

  test("Settings' What's New: 32 items over the same versions, in its own words", () => {
    expect(counts(WHATS_NEW)).toEqual([
      ["1.5.0", 11],
      ["1.4.0", 4],
      ["1.3.0", 4],
      ["1.2.0", 2],
      ["1.1.0", 4],
      ["1.0.0", 7],
    ]);
    const pageItems = new Set(RELEASE_NOTES.flatMap((release) => release.items));
    expect(WHATS_NEW.flatMap((release) => release.items).filter((item) => pageItems.has(item))).toEqual([]);
  });

  test("no note promises a search over the whole app", () => {
    for (const item of [...RELEASE_NOTES, ...WHATS_NEW].flatMap((release) => release.items)) expect(item).not.toMatch(/global search/i);
  });
});
