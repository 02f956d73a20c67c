"use client";

import { Dialog as DialogPrimitive } from "@base-ui/react/dialog";
import { CopyIcon, PencilIcon, Trash2Icon, XIcon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import type { TestCase, TestSuite } from "@/lib/generation/types";
import { AUTOMATION_FEATURE_ENABLED } from "@/lib/suites/constants";
import { CategoryBadge, PriorityBadge, SeverityBadge } from "./badges";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { useCloseGuard } from "@/components/common/form-dialog";
import { ExportAction } from "./export-action";
import { TestCaseFields } from "./test-case-fields";

function Value({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <h3 className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{label}</h3>
      <div className="text-sm whitespace-pre-wrap">{children}</div>
    </div>
  );
}

const orDash = (text: string) => (text.trim() === "" ? "—" : text);

// Slides in from the right over a dimmed page; Escape or the overlay closes it.
export function TestCasePanel({
  suite,
  testCase,
  onClose,
  onSave,
  onDuplicate,
  onDelete,
}: {
  suite: TestSuite;
  testCase: TestCase | null;
  onClose: () => void;
  onSave: (testCase: TestCase) => void;
  onDuplicate: (testCase: TestCase) => void;
  onDelete: (testCase: TestCase) => void;
}) {
  const [editingId, setEditingId] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const open = testCase !== null;
  // Opening another case leaves edit mode.
  const editing = testCase !== null && editingId === testCase.id;
  // Closing the panel while an edit holds changes asks first, as the edit dialog does.
  const guard = useCloseGuard({
    open,
    onClose: () => {
      setEditingId(null);
      onClose();
    },
    onCancel: () => setEditingId(null),
  });

  return (
    <DialogPrimitive.Root open={open} onOpenChange={guard.onOpenChange}>
      <DialogPrimitive.Portal>
        {/* Both leave with the case, so nothing waits for an exit animation of a popup that is gone. */}
        {testCase && (
          <DialogPrimitive.Backdrop className="fixed inset-0 z-40 bg-black/40 transition-opacity duration-200 data-starting-style:opacity-0" />
        )}
        {testCase && (
          <DialogPrimitive.Popup
            data-slot="test-case-panel"
            aria-label={`Test case: ${testCase.title}`}
            className="fixed top-0 right-0 z-40 flex h-full w-full max-w-xl flex-col border-l border-border bg-background shadow-xl outline-none transition-transform duration-200 data-starting-style:translate-x-full"
          >
            <header className="flex items-start gap-3 border-b border-border p-4">
              <div className="min-w-0 flex-1">
                <p className="font-mono text-xs text-muted-foreground">{testCase.id}</p>
                <h2 className="text-base font-semibold">{testCase.title}</h2>
                <div className="mt-2 flex flex-wrap gap-1.5">
                  <CategoryBadge category={testCase.category} />
                  <SeverityBadge severity={testCase.severity} />
                  <PriorityBadge priority={testCase.priority} />
                </div>
              </div>
              <DialogPrimitive.Close aria-label="Close" render={<Button variant="ghost" size="icon-sm" />}>
                <XIcon />
              </DialogPrimitive.Close>
            </header>
            <div className="flex-1 overflow-y-auto p-4">
              {editing ? (
                guard.provide(
                  <TestCaseFields
                    key={testCase.id}
                    mode="edit"
                    initialValue={testCase}
                    existingTestCases={suite.testCases}
                    submitLabel="Save"
                    onSubmit={(next) => {
                      onSave(next);
                      setEditingId(null);
                    }}
                    onCancel={() => setEditingId(null)}
                  />,
                )
              ) : (
                <div className="flex flex-col gap-4">
                  <Value label="Objective">{orDash(testCase.objective)}</Value>
                  <Value label="Preconditions">{orDash(testCase.preconditions)}</Value>
                  <Value label="Test Data">{orDash(testCase.testData)}</Value>
                  <Value label="Requirement Reference">{orDash(testCase.requirementReference)}</Value>
                  <Value label="Test Steps">
                    {testCase.steps.length === 0 ? (
                      "—"
                    ) : (
                      <ol className="list-decimal space-y-1 pl-5">
                        {testCase.steps.map((step, index) => (
                          <li key={index}>{step}</li>
                        ))}
                      </ol>
                    )}
                  </Value>
                  <Value label="Expected Results">{orDash(testCase.expectedResults)}</Value>
                  {AUTOMATION_FEATURE_ENABLED && <Value label="Automation candidate">{testCase.automationCandidate ? "Yes" : "No"}</Value>}
                  {testCase.notes.trim() !== "" && <Value label="Notes">{testCase.notes}</Value>}
                </div>
              )}
            </div>
            {!editing && (
              <footer className="flex items-center gap-2 border-t border-border p-4">
                <Button variant="outline" size="sm" onClick={() => setEditingId(testCase.id)}>
                  <PencilIcon /> Edit
                </Button>
                <Button variant="outline" size="sm" onClick={() => onDuplicate(testCase)}>
                  <CopyIcon /> Duplicate
                </Button>
                <ExportAction suite={suite} testCaseIds={[testCase.id]} />
                <Button variant="destructive" size="sm" className="ml-auto" onClick={() => setConfirming(true)}>
                  <Trash2Icon /> Delete
                </Button>
              </footer>
            )}
            {guard.confirm}
            <ConfirmDialog
              open={confirming}
              onOpenChange={setConfirming}
              title="Delete test case?"
              description={`"${testCase.title}" (${testCase.id}) will be permanently removed from this suite.`}
              confirmLabel="Delete"
              onConfirm={() => {
                setConfirming(false);
                onDelete(testCase);
              }}
            />
          </DialogPrimitive.Popup>
        )}
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
