"use client";

import { AlertDialog } from "@base-ui/react/alert-dialog";
import { Button } from "@/components/ui/button";
import type { DeleteFigures } from "@/lib/executions/history";
import { formatDate } from "@/lib/format";
import type { ExecutionRun } from "@/lib/types/execution";

// The run stays named while the dialog closes, so `run` may outlive `open`.
export function DeleteRunDialog({
  run,
  suiteName,
  figures,
  open,
  onOpenChange,
  onConfirm,
}: {
  run: ExecutionRun | null;
  suiteName: string;
  figures: DeleteFigures;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: () => void;
}) {
  const { executed, screenshots, attachments } = figures;
  const contents = executed > 0 || screenshots > 0 || attachments > 0;
  return (
    <AlertDialog.Root open={open} onOpenChange={(next) => onOpenChange(next)}>
      <AlertDialog.Portal>
        <AlertDialog.Backdrop className="fixed inset-0 z-50 bg-black/50 transition-opacity duration-150 data-ending-style:opacity-0 data-starting-style:opacity-0" />
        <AlertDialog.Popup
          data-slot="delete-run-dialog"
          className="fixed top-1/2 left-1/2 z-50 grid max-h-[calc(100dvh-2rem)] w-full max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-4 overflow-y-auto rounded-lg border border-border bg-background p-6 text-foreground shadow-lg outline-none sm:max-w-md"
        >
          <AlertDialog.Title className="text-lg font-semibold">Delete Test Run?</AlertDialog.Title>
          <div className="flex flex-col gap-3 text-sm">
            {/* It moves to Deleted: nothing is removed yet. */}
            <AlertDialog.Description className="text-muted-foreground">You are about to delete:</AlertDialog.Description>
            <div className="rounded-md border border-border bg-muted/40 px-3 py-2">
              <p className="font-medium break-words">{run?.name}</p>
              <p className="text-xs text-muted-foreground">{suiteName}</p>
              <p className="text-xs text-muted-foreground">{run ? formatDate(run.startedAt) : ""}</p>
            </div>
            {contents && (
              <div>
                <p className="text-muted-foreground">This run contains:</p>
                <ul aria-label="This run contains" className="list-disc pl-5">
                  <li>{executed} test results</li>
                  {screenshots > 0 && <li>{screenshots} screenshots</li>}
                  {attachments > 0 && <li>{attachments} attachments</li>}
                </ul>
              </div>
            )}
            <p className="text-muted-foreground">This moves the run to History &gt; Deleted, where it&apos;s kept for 30 days before permanent removal.</p>
          </div>
          <div className="flex flex-col-reverse gap-2 sm:flex-row sm:justify-end">
            <AlertDialog.Close render={<Button variant="outline" />}>Cancel</AlertDialog.Close>
            <AlertDialog.Close render={<Button variant="destructive" />} onClick={onConfirm}>
              Delete Run
            </AlertDialog.Close>
          </div>
        </AlertDialog.Popup>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
