import { activityMessages } from "@/lib/activity/messages";
import { logActivity } from "@/lib/stores/activity-store";
import { reportFailedWrite } from "@/lib/stores/failed-write";
import { saveTestSuite, softDeleteTestSuite, updateTestSuite } from "@/lib/stores/test-suites-store";
import type { TestSuiteSummary } from "@/lib/storage/types";
import { readSuite } from "./read-suite";
import { duplicateSuite } from "./suite-list";

// The one-suite actions that the Suites page and the dashboard both offer, on
// a suite as its list shows it. Their log entries carry no suite id.
type ListedSuite = Pick<TestSuiteSummary, "id" | "featureName">;

// A name that is empty once trimmed changes nothing. True when renamed.
export function renameSuite(suite: ListedSuite, name: string): boolean {
  const next = name.trim();
  if (next === "") return false;
  void updateTestSuite(suite.id, (stored) => ({ ...stored, featureName: next })).then(
    (stored) => stored && logActivity(activityMessages.suiteRenamed(suite.featureName, next)),
  );
  return true;
}

// The copy takes every case, so the suite is read whole first unless a view
// holds it. Resolves true once the copy is stored.
export async function duplicateSuiteAsNew(suite: ListedSuite): Promise<boolean> {
  let whole;
  try {
    whole = await readSuite(suite.id);
  } catch (error) {
    reportFailedWrite(error);
    return false;
  }
  if (!whole) return false;
  const stored = await saveTestSuite(duplicateSuite(whole, crypto.randomUUID(), new Date().toISOString()));
  if (stored) logActivity(activityMessages.suiteDuplicated(suite.featureName));
  return stored;
}

export function recycleSuite(suite: ListedSuite): void {
  void softDeleteTestSuite(suite.id).then((stored) => stored && logActivity(activityMessages.suiteRecycled(suite.featureName)));
}
