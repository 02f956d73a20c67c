import { describe, expect, test } from "vitest";
import { makeEvidenceCase, makeEvidenceItem } from "@/lib/storage/testing/fixtures";
import type { EvidenceKind } from "@/lib/types/evidence";
import { evidenceKindFor } from "./media";
import { attachableItems, fileTypeLabel, groupCases, shownCases } from "./display";

describe("fileTypeLabel", () => {
  test.each([
    ["a PNG", "image", "shot.png", "Image (PNG)"],
    ["a name with several dots", "video", "run.2026.webm", "Video (WEBM)"],
    ["other kinds are File", "other", "trace.har", "File (HAR)"],
    ["a name ending in a dot", "other", "archive.", "File (FILE)"],
  ])("%s", (_, kind, name, expected) => {
    expect(fileTypeLabel({ kind: kind as EvidenceKind, name })).toBe(expected);
  });

  test.each([
    ["a text type", "text/plain", "Document (FILE)"],
    ["no type", "", "File (FILE)"],
  ])("a file named report with %s shows %s", (_, mimeType, expected) => {
    expect(fileTypeLabel({ kind: evidenceKindFor(mimeType, "report"), name: "report" })).toBe(expected);
  });
});

describe("the case list", () => {
  const cases = [
    makeEvidenceCase({ id: "a", name: "Login bug", updatedAt: "2026-01-02T00:00:00.000Z" }),
    makeEvidenceCase({ id: "b", name: "Checkout", updatedAt: "2026-01-04T00:00:00.000Z", pinned: true }),
    makeEvidenceCase({ id: "c", name: "LOGOUT", updatedAt: "2026-01-03T00:00:00.000Z" }),
    makeEvidenceCase({ id: "d", name: "Logging", updatedAt: "2026-01-05T00:00:00.000Z", deletedAt: "2026-01-05T00:00:00.000Z" }),
  ];

  test.each([
    ["everything live, newest first", "", false, ["b", "c", "a"]],
    ["search ignores case and spaces around", "  LOG ", false, ["c", "a"]],
    ["pinned only", "", true, ["b"]],
    ["nothing matches", "zzz", false, []],
  ])("%s", (_, search, pinnedOnly, ids) => {
    expect(shownCases(cases, search, pinnedOnly).map((c) => c.id)).toEqual(ids);
  });

  test("groups appear only when a shown case is pinned", () => {
    expect(groupCases(shownCases(cases, "", false))).toMatchObject({ grouped: true, pinned: [{ id: "b" }], unpinned: [{ id: "c" }, { id: "a" }] });
    expect(groupCases(shownCases(cases, "log", false)).grouped).toBe(false);
  });
});

test("the attach dialog offers items of live cases and of cases it cannot find, matching the search", () => {
  const cases = [makeEvidenceCase({ id: "live" }), makeEvidenceCase({ id: "binned", deletedAt: "2026-01-01T00:00:00.000Z" })];
  const items = [
    makeEvidenceItem({ id: "1", caseId: "live", name: "Shot.png" }),
    makeEvidenceItem({ id: "2", caseId: "binned", name: "shot-2.png" }),
    makeEvidenceItem({ id: "3", caseId: "gone", name: "screenshot.jpg" }),
    makeEvidenceItem({ id: "4", caseId: "live", name: "log.txt" }),
  ];
  expect(attachableItems(items, cases, "").map((i) => i.id)).toEqual(["1", "3", "4"]);
  expect(attachableItems(items, cases, " SHOT ").map((i) => i.id)).toEqual(["1", "3"]);
});
