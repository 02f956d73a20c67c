"use client";

import { CheckIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { plural } from "@/lib/format";
import type { OptimizationProposal } from "@/lib/suites/optimize";

export function OptimizeDialog({
  proposal,
  onDecline,
  onApprove,
}: {
  proposal: OptimizationProposal | null;
  onDecline: () => void;
  onApprove: (proposal: OptimizationProposal) => void;
}) {
  return (
    <Dialog
      open={proposal !== null}
      onOpenChange={(open) => {
        if (!open) onDecline();
      }}
    >
      {proposal && (
        <DialogContent className="sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>Optimize Suite: Review Changes</DialogTitle>
          </DialogHeader>
          <div className="flex max-h-[60vh] flex-col gap-4 overflow-y-auto">
            {proposal.duplicatesToRemove.length > 0 && (
              <section className="rounded-md border border-destructive/30 bg-destructive/5 p-3">
                <h3 className="text-sm font-medium text-destructive">
                  {`Remove ${plural(proposal.duplicatesToRemove.length, "duplicate test case")}`}
                </h3>
                <ul className="mt-2 flex flex-col gap-1 text-sm">
                  {proposal.duplicatesToRemove.map((testCase, index) => (
                    <li key={`${testCase.id}-${index}`}>
                      <span className="font-mono text-xs">{testCase.id}</span> {testCase.title}
                    </li>
                  ))}
                </ul>
              </section>
            )}
            {proposal.addedTestCases.length > 0 && (
              <section className="rounded-md border border-success/30 bg-success/5 p-3">
                <h3 className="text-sm font-medium text-success">
                  {`Add ${plural(proposal.addedTestCases.length, "test case")} for ${proposal.missingCategories.join(", ")}`}
                </h3>
                <ul className="mt-2 flex flex-col gap-1 text-sm">
                  {proposal.addedTestCases.map((testCase) => (
                    <li key={testCase.id}>
                      <span className="font-mono text-xs">{testCase.id}</span>{" "}
                      <span className="text-xs text-muted-foreground">{testCase.category}</span> {testCase.title}
                    </li>
                  ))}
                </ul>
              </section>
            )}
          </div>
          <DialogFooter>
            <Button variant="outline" onClick={onDecline}>
              Decline
            </Button>
            <Button onClick={() => onApprove(proposal)}>
              <CheckIcon /> Approve &amp; Apply
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
