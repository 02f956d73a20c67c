"use client";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { TestCase } from "@/lib/generation/types";
import type { ExecutionRun, TestCaseExecution } from "@/lib/types/execution";

export interface FileBugDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  run: ExecutionRun;
  testCase: TestCase;
  // The case's draft as the run screen holds it, unsaved text included.
  execution: TestCaseExecution | undefined;
  // Called once per filed bug with "<key> (<url>)"; the run screen appends it
  // to the draft's defect reference.
  onFiled?: (reference: string) => void;
}

// Stand-in until bug filing lands: it only says so.
export function FileBugDialog({ open, onOpenChange }: FileBugDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-slot="file-bug-dialog" className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>File Bug Report</DialogTitle>
          <DialogDescription>Filing bugs from a run is not available yet.</DialogDescription>
        </DialogHeader>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Close
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
