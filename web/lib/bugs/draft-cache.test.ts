import { beforeEach, expect, test, vi } from "vitest";
import type { BugReportDraft } from "@/lib/providers/schemas";
import { editFromDraft } from "./dialog-state";
import { bugDraftCache, draftKey, isDraftInFlight, requestDraft, resetBugDraftsForTests } from "./draft-cache";
import { deferred } from "@/lib/testing/deferred";

const DRAFT: BugReportDraft = { title: "T", description: "D", stepsToReproduce: ["a", "b"], expectedResult: "E", actualResult: "A", severity: "Minor" };
const toEdit = (draft: BugReportDraft) => editFromDraft(draft, { priority: "High", provider: null });

beforeEach(resetBugDraftsForTests);

test("a second request for a key while one runs shares it; the answer lands under its own key", async () => {
  const pending = deferred<BugReportDraft>();
  const model = vi.fn(() => pending.promise);
  const key = draftKey("run-1", "TC-1");
  const first = requestDraft(key, model, toEdit);
  const second = requestDraft(key, model, toEdit);
  const other = requestDraft(draftKey("run-1", "TC-2"), async () => ({ ...DRAFT, title: "other" }), toEdit);
  expect(model).toHaveBeenCalledTimes(1);
  expect(isDraftInFlight(key)).toBe(true);
  pending.resolve(DRAFT);
  await expect(Promise.all([first, second])).resolves.toEqual([DRAFT, DRAFT]);
  await other;
  expect(bugDraftCache.get(key)).toEqual({
    title: "T",
    description: "D",
    stepsText: "a\nb",
    expectedResult: "E",
    actualResult: "A",
    severity: "Minor",
    priority: "High",
    provider: null,
  });
  expect(bugDraftCache.get("run-1:TC-2")?.title).toBe("other");
  expect(isDraftInFlight(key)).toBe(false);
});

test("a failed request caches nothing and the next one asks again", async () => {
  const model = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValueOnce(DRAFT);
  await expect(requestDraft("r:c", model, toEdit)).rejects.toThrow("down");
  expect(bugDraftCache.has("r:c")).toBe(false);
  await expect(requestDraft("r:c", model, toEdit)).resolves.toEqual(DRAFT);
  expect(model).toHaveBeenCalledTimes(2);
});
