import { activityMessages } from "@/lib/activity/messages";
import { errorMessage } from "@/lib/error-message";
import { plural } from "@/lib/format";
import { generateAdditionalCategoryCoverage } from "@/lib/generation/workflow";
import type { TestCategory, TestSuite } from "@/lib/generation/types";
import type { AppSettings } from "@/lib/settings/settings";
import { logActivity } from "@/lib/stores/activity-store";
import { casesChangedSince } from "@/lib/suites/optimize";
import { renumberSuite } from "@/lib/suites/renumber-suite";
import { toast } from "@/lib/toast";

export const CASES_CHANGED_TEXT =
  "The test cases changed while the AI was working, so nothing was added. Run \"Add missing coverage\" again.";

export const NOTHING_FOR_CATEGORIES_TEXT =
  "The AI still didn't produce a test case for the missing categories. Try again or add one manually.";

type CoverageRequest = typeof generateAdditionalCategoryCoverage;

// Asks the model for the missing categories and writes its answer into the
// suite together with its stored runs, whose results follow the renumbered
// ids. The answer was built on the cases as they stood when this started, so
// it is dropped when they were edited in the meantime. Runs on after the page
// is left.
export async function addMissingCoverage(
  suite: TestSuite,
  categories: TestCategory[],
  settings: AppSettings,
  request: CoverageRequest = generateAdditionalCategoryCoverage,
): Promise<void> {
  let result: Awaited<ReturnType<CoverageRequest>>;
  try {
    result = await request(suite, categories, settings);
  } catch (error) {
    toast.error(errorMessage(error, "Failed to generate additional test cases."));
    return;
  }

  let changedMeanwhile = false;
  const applied = await renumberSuite(suite.id, (current) => {
    if (casesChangedSince({ suite }, current)) {
      changedMeanwhile = true;
      return null;
    }
    const analysis = current.analysis && { ...current.analysis, scenarios: result.scenarios, traceability: result.traceability };
    return { suite: { ...current, testCases: result.testCases, analysis }, idMap: result.idMap };
  });
  if (changedMeanwhile) {
    toast.error(CASES_CHANGED_TEXT);
    return;
  }
  // Gone meanwhile, or its runs could not be read (already reported).
  if (!applied) return;

  const added = result.testCases.length - suite.testCases.length;
  logActivity(activityMessages.testCasesAdded(added, suite.featureName), suite.id);
  // Cases of other categories fill no gap, so only the requested ones count as coverage added.
  const inRequested = (cases: TestSuite["testCases"]) => cases.filter((c) => categories.includes(c.category)).length;
  const covering = inRequested(result.testCases) - inRequested(suite.testCases);
  if (covering > 0) toast.success(`Added ${plural(covering, "test case")} for ${categories.join(", ")}.`);
  else toast.success(NOTHING_FOR_CATEGORIES_TEXT);
}
