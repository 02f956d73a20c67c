import { describe, expect, test, vi } from "vitest";
import type { MergedCoverage } from "@/lib/generation/merge";
import type { TestSuite } from "@/lib/generation/types";
import { DEFAULT_SETTINGS } from "@/lib/settings/settings";
import { makeSuite } from "@/lib/storage/testing/fixtures";
import { optimizationChanges } from "@/lib/activity/messages";
import { applyOptimization, casesChangedSince, proposeOptimization } from "./optimize";
import { makeCase, withAnalysis } from "./test-fixtures";

const inputWith = (testingCategories: TestSuite["input"]["testingCategories"]) => ({
  featureName: "Checkout",
  module: "Payments",
  userStory: "",
  acceptanceCriteria: "",
  testingCategories,
});

// Five cases, the fourth a near-identical copy of the second.
function suiteWithDuplicate(categories: TestSuite["input"]["testingCategories"] = ["Functional"]) {
  return withAnalysis(
    makeSuite({
      input: inputWith(categories),
      testCases: [
        makeCase("TC-001", { title: "Pay by card" }),
        makeCase("TC-002", { title: "Login - valid user!" }),
        makeCase("TC-003", { title: "Refund" }),
        makeCase("TC-004", { title: "login valid user" }),
        makeCase("TC-005", { title: "Receipt" }),
      ],
    }),
    [
      { acceptanceCriterion: "AC1", testCaseIds: ["TC-002", "TC-004"] },
      { acceptanceCriterion: "AC2", testCaseIds: ["TC-005", "TC-999"] },
    ],
  );
}

describe("proposeOptimization", () => {
  test("removes the later duplicates, renumbers the rest and their traceability, and asks no model when coverage holds", async () => {
    const cover = vi.fn();
    const proposal = await proposeOptimization(suiteWithDuplicate(), DEFAULT_SETTINGS, cover);
    expect(cover).not.toHaveBeenCalled();
    expect(proposal?.duplicatesToRemove.map((testCase) => [testCase.id, testCase.title])).toEqual([["TC-004", "login valid user"]]);
    expect(proposal?.addedTestCases).toEqual([]);
    expect(proposal?.finalTestCases.map((testCase) => [testCase.id, testCase.title])).toEqual([
      ["TC-001", "Pay by card"],
      ["TC-002", "Login - valid user!"],
      ["TC-003", "Refund"],
      ["TC-004", "Receipt"],
    ]);
    expect(proposal?.finalTraceability).toEqual([
      { acceptanceCriterion: "AC1", testCaseIds: ["TC-002"] },
      { acceptanceCriterion: "AC2", testCaseIds: ["TC-004", "TC-999"] },
    ]);
    expect([...(proposal?.idMap ?? [])]).toEqual([
      ["TC-001", "TC-001"],
      ["TC-002", "TC-002"],
      ["TC-003", "TC-003"],
      ["TC-005", "TC-004"],
    ]);
    expect(optimizationChanges(proposal!.duplicatesToRemove.length, proposal!.addedTestCases.length)).toBe("removed 1 duplicate");
  });

  test("asks the model for categories still missing after the removal, with the cleaned suite", async () => {
    const merged: MergedCoverage = {
      testCases: [
        makeCase("TC-001", { title: "Pay by card" }),
        makeCase("TC-002", { title: "Login - valid user!" }),
        makeCase("TC-003", { title: "Refund" }),
        makeCase("TC-004", { title: "Receipt" }),
        makeCase("TC-005", { title: "Card number injection", category: "Security" }),
      ],
      scenarios: [],
      traceability: [{ acceptanceCriterion: "AC1", testCaseIds: ["TC-002", "TC-005"] }],
      idMap: new Map(),
    };
    const cover = vi.fn(async () => merged);
    const proposal = await proposeOptimization(suiteWithDuplicate(["Functional", "Security"]), DEFAULT_SETTINGS, cover);

    expect(cover).toHaveBeenCalledTimes(1);
    const [base, categories] = cover.mock.calls[0] as unknown as [TestSuite, string[]];
    expect(categories).toEqual(["Security"]);
    expect(base.testCases.map((testCase) => testCase.id)).toEqual(["TC-001", "TC-002", "TC-003", "TC-004"]);
    expect(base.analysis?.traceability[1]).toEqual({ acceptanceCriterion: "AC2", testCaseIds: ["TC-004", "TC-999"] });

    expect(proposal?.missingCategories).toEqual(["Security"]);
    expect(proposal?.addedTestCases.map((testCase) => testCase.title)).toEqual(["Card number injection"]);
    expect(proposal?.finalTraceability).toEqual(merged.traceability);
    // Runs follow from the ids before the removal to the final ones.
    expect(proposal?.idMap.get("TC-005")).toBe("TC-004");
    expect(optimizationChanges(proposal!.duplicatesToRemove.length, proposal!.addedTestCases.length)).toBe("removed 1 duplicate, added 1 test case");
  });

  test("nothing to remove and nothing the model adds is no proposal", async () => {
    const suite = makeSuite({ input: inputWith(["Functional", "UI"]), testCases: [makeCase("TC-001")] });
    const cover = vi.fn(async (): Promise<MergedCoverage> => ({ testCases: suite.testCases, scenarios: [], traceability: [], idMap: new Map() }));
    expect(await proposeOptimization(suite, DEFAULT_SETTINGS, cover)).toBeNull();
    expect(cover).toHaveBeenCalledTimes(1);
  });

  test("a model failure reaches the caller", async () => {
    const suite = makeSuite({ input: inputWith(["UI"]), testCases: [makeCase("TC-001")] });
    await expect(proposeOptimization(suite, DEFAULT_SETTINGS, async () => Promise.reject(new Error("Invalid API key")))).rejects.toThrow(
      "Invalid API key",
    );
  });
});

describe("applying a proposal", () => {
  test("takes the final lists and keeps every other field as it is now", async () => {
    const started = suiteWithDuplicate();
    const proposal = (await proposeOptimization(started, DEFAULT_SETTINGS, vi.fn()))!;
    const renamed = { ...started, featureName: "Renamed meanwhile" };
    expect(casesChangedSince(proposal, renamed)).toBe(false);
    const applied = applyOptimization(renamed, proposal);
    expect(applied.featureName).toBe("Renamed meanwhile");
    expect(applied.testCases).toBe(proposal.finalTestCases);
    expect(applied.analysis?.traceability).toBe(proposal.finalTraceability);
    expect(applied.analysis?.summary).toBe(started.analysis?.summary);
  });

  test.each([
    { description: "an edited case", change: (suite: TestSuite) => ({ ...suite, testCases: suite.testCases.map((c, i) => (i === 0 ? { ...c, title: "Edited" } : c)) }) },
    { description: "an added case", change: (suite: TestSuite) => ({ ...suite, testCases: [...suite.testCases, makeCase("TC-006")] }) },
    { description: "a reorder", change: (suite: TestSuite) => ({ ...suite, testCases: [...suite.testCases].reverse() }) },
  ])("$description made while the model worked counts as a change", async ({ change }) => {
    const started = suiteWithDuplicate();
    const proposal = (await proposeOptimization(started, DEFAULT_SETTINGS, vi.fn()))!;
    expect(casesChangedSince(proposal, change(structuredClone(started)))).toBe(true);
  });
});
