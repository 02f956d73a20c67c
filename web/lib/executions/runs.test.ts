import { describe, expect, test } from "vitest";
import { makeRun, makeSuite } from "@/lib/storage/testing/fixtures";
import type { ExecutionRun } from "@/lib/types/execution";
import { canDeleteRun, createExecutionRun, defaultRunName, duplicateRun, runNumberForSuite, suiteLookup } from "./runs";
import { results } from "./test-fixtures";

describe("canDeleteRun", () => {
  const live = suiteLookup([makeSuite({ id: "live" })]);
  test.each([
    { description: "in progress, suite live", run: { status: "in_progress" as const, suiteId: "live" }, allowed: false },
    { description: "in progress, suite gone", run: { status: "in_progress" as const, suiteId: "gone" }, allowed: true },
    { description: "completed, suite live", run: { status: "completed" as const, suiteId: "live" }, allowed: true },
    { description: "completed, suite gone", run: { status: "completed" as const, suiteId: "gone" }, allowed: true },
  ])("$description: $allowed", ({ run, allowed }) => {
    expect(canDeleteRun(makeRun(run), live)).toBe(allowed);
  });
});

describe("default run names", () => {
  test("the number counts archived runs and deleted runs not yet purged of that suite only", () => {
    const runs: ExecutionRun[] = [
      makeRun({ id: "a", suiteId: "s1" }),
      makeRun({ id: "b", suiteId: "s1", deletedAt: new Date().toISOString() }),
      makeRun({ id: "c", suiteId: "s1", archivedAt: new Date().toISOString() }),
      makeRun({ id: "d", suiteId: "s2" }),
    ];
    expect(runNumberForSuite(runs, "s1")).toBe(4);
    expect(runNumberForSuite(runs, "s3")).toBe(1);
    expect(defaultRunName("Checkout", runNumberForSuite(runs, "s2"))).toBe("Checkout Run 2");
  });

  test.each([
    { description: "an empty name takes the default", typed: "", name: "Checkout Run 3" },
    { description: "a name of spaces takes the default", typed: "   ", name: "Checkout Run 3" },
    { description: "a typed name is trimmed", typed: "  Smoke  ", name: "Smoke" },
  ])("$description", ({ typed, name }) => {
    const fields = { suiteId: "s1", name: typed, defaultName: "Checkout Run 3", environment: "UAT", buildVersion: " 1.2 ", browserDevice: "Firefox", tester: "Guest", notes: " n " };
    expect(createExecutionRun(fields, { id: "r1", now: "2026-03-01T08:00:00.000Z" })).toEqual({
      id: "r1",
      suiteId: "s1",
      name,
      status: "in_progress",
      environment: "UAT",
      // Only the name is trimmed.
      buildVersion: " 1.2 ",
      browserDevice: "Firefox",
      tester: "Guest",
      tags: [],
      notes: " n ",
      startedAt: "2026-03-01T08:00:00.000Z",
      completedAt: null,
      results: {},
      archivedAt: null,
      deletedAt: null,
    });
  });
});

test("duplicating a completed, archived run gives a fresh in-progress run with the same setup", () => {
  const original = makeRun({
    id: "old",
    name: "Nightly",
    status: "completed",
    environment: "Production",
    buildVersion: "7",
    browserDevice: "iPhone 15",
    tester: "Ana",
    tags: ["smoke"],
    notes: "Check prices",
    completedAt: "2026-01-02T00:00:00.000Z",
    archivedAt: "2026-01-03T00:00:00.000Z",
    results: results({ "TC-1": "fail" }),
  });
  expect(duplicateRun(original, { id: "new", now: "2026-02-01T00:00:00.000Z" })).toEqual({
    ...original,
    id: "new",
    name: "Nightly (Copy)",
    status: "in_progress",
    startedAt: "2026-02-01T00:00:00.000Z",
    completedAt: null,
    results: {},
    archivedAt: null,
    deletedAt: null,
  });
});
