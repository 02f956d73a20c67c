import { describe, expect, test } from "vitest";
import { computeRunCounts, runProgress } from "./counts";
import type { ExecutionResult } from "@/lib/types/execution";
import { results } from "./test-fixtures";

type Stored = Record<string, ExecutionResult>;

describe("computeRunCounts", () => {
  test.each([
    { description: "no cases", ids: [], stored: {}, expected: { pass: 0, fail: 0, blocked: 0, no_run: 0, na: 0 } },
    {
      description: "a case without an entry counts as no run",
      ids: ["TC-1", "TC-2", "TC-3"],
      stored: { "TC-1": "pass" as const },
      expected: { pass: 1, fail: 0, blocked: 0, no_run: 2, na: 0 },
    },
    {
      description: "entries of cases no longer in the suite are ignored",
      ids: ["TC-1"],
      stored: { "TC-1": "fail" as const, "TC-9": "pass" as const },
      expected: { pass: 0, fail: 1, blocked: 0, no_run: 0, na: 0 },
    },
    {
      description: "every result, N/A included",
      ids: ["TC-1", "TC-2", "TC-3", "TC-4", "TC-5"],
      stored: { "TC-1": "pass" as const, "TC-2": "fail" as const, "TC-3": "blocked" as const, "TC-4": "na" as const, "TC-5": "no_run" as const },
      expected: { pass: 1, fail: 1, blocked: 1, no_run: 1, na: 1 },
    },
    {
      description: "an id named like an object member reads no prototype",
      ids: ["constructor", "__proto__"],
      stored: {},
      expected: { pass: 0, fail: 0, blocked: 0, no_run: 2, na: 0 },
    },
    {
      description: "two cases sharing an id share its result",
      ids: ["TC-1", "TC-1"],
      stored: { "TC-1": "pass" as const },
      expected: { pass: 2, fail: 0, blocked: 0, no_run: 0, na: 0 },
    },
  ])("$description", ({ ids, stored, expected }) => {
    expect(computeRunCounts(ids, results(stored as Stored))).toEqual(expected);
  });
});

describe("runProgress", () => {
  test.each([
    { description: "a suite without cases is 0 %, not NaN", ids: [], stored: {}, executed: 0, percent: 0 },
    { description: "N/A counts as executed", ids: ["a", "b", "c"], stored: { a: "na" as const, b: "pass" as const }, executed: 2, percent: 67 },
    { description: "all results in", ids: ["a"], stored: { a: "blocked" as const }, executed: 1, percent: 100 },
  ])("$description", ({ ids, stored, executed, percent }) => {
    const progress = runProgress(ids, results(stored as Stored));
    expect([progress.total, progress.executed, progress.percent]).toEqual([ids.length, executed, percent]);
  });
});
