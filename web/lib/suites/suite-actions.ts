import { activityMessages } from "@/lib/activity/messages";
import type { TestSuite } from "@/lib/generation/types";
import { logActivity } from "@/lib/stores/activity-store";
import { saveTestSuite, softDeleteTestSuite, updateTestSuite } from "@/lib/stores/test-suites-store";
import { duplicateSuite } from "./suite-list";

// The one-suite actions that the Suites page and the dashboard both offer.
// Their log entries carry no suite id.

// A name that is empty once trimmed changes nothing. True when renamed.
export function renameSuite(suite: TestSuite, name: string): boolean {
  const next = name.trim();
  if (next === "") return false;
  void updateTestSuite(suite.id, (stored) => ({ ...stored, featureName: next }));
  logActivity(activityMessages.suiteRenamed(suite.featureName, next));
  return true;
}

export function duplicateSuiteAsNew(suite: TestSuite): TestSuite {
  const copy = duplicateSuite(suite, crypto.randomUUID(), new Date().toISOString());
  void saveTestSuite(copy);
  logActivity(activityMessages.suiteDuplicated(suite.featureName));
  return copy;
}

export function recycleSuite(suite: TestSuite): void {
  void softDeleteTestSuite(suite.id);
  logActivity(activityMessages.suiteRecycled(suite.featureName));
}
