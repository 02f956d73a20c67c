"use client";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { plural } from "@/lib/format";
import type { TestSuite } from "@/lib/generation/types";
import type { AccuracyIssue } from "@/lib/providers/schemas";

export interface AccuracyReviewResult {
  // The suite as it was when the review started.
  suite: TestSuite;
  issues: AccuracyIssue[];
}

export function ReviewDialog({
  result,
  onClose,
  onOpenCase,
}: {
  result: AccuracyReviewResult | null;
  onClose: () => void;
  onOpenCase: (suiteId: string, testCaseId: string) => void;
}) {
  return (
    <Dialog
      open={result !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
    >
      {result && (
        <DialogContent className="sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>Accuracy Review</DialogTitle>
            <DialogDescription>
              {`${plural(result.issues.length, "test case")} may not match the original requirement. Nothing has been changed — click one to open and review it.`}
            </DialogDescription>
          </DialogHeader>
          <ul className="flex max-h-[60vh] flex-col gap-2 overflow-y-auto">
            {result.issues.map((issue, index) => {
              const testCase = result.suite.testCases.find((candidate) => candidate.id === issue.testCaseId);
              return (
                <li key={`${issue.testCaseId}-${index}`}>
                  <button
                    type="button"
                    disabled={!testCase}
                    onClick={() => onOpenCase(result.suite.id, issue.testCaseId)}
                    className="flex w-full flex-col gap-1 rounded-md border border-border p-3 text-left text-sm hover:bg-accent disabled:cursor-not-allowed disabled:opacity-60"
                  >
                    <span>
                      <span className="font-mono text-xs">{issue.testCaseId}</span>{" "}
                      <span className="font-medium">{testCase ? testCase.title : "(test case not found)"}</span>
                    </span>
                    <span className="text-muted-foreground">{issue.issue}</span>
                  </button>
                </li>
              );
            })}
          </ul>
          <DialogFooter>
            <Button variant="outline" onClick={onClose}>
              Close
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
