"use client";

import { Trash2Icon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import type { TestSuiteSummary } from "@/lib/storage/types";

// What the dialogs show of a suite: whole ones and summaries both have it.
type NamedSuite = Pick<TestSuiteSummary, "id" | "featureName">;

export function NewSuiteDialog({
  open,
  onOpenChange,
  onCreate,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreate: (name: string, module: string) => void;
}) {
  const [name, setName] = useState("");
  const [module, setModule] = useState("");
  const close = () => {
    setName("");
    setModule("");
    onOpenChange(false);
  };
  const create = () => {
    if (name.trim() === "") return;
    onCreate(name, module);
    close();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : close())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>New blank test suite</DialogTitle>
        </DialogHeader>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            create();
          }}
        >
          <label className="flex flex-col gap-1.5 text-sm">
            Feature name
            <Input autoFocus value={name} onChange={(event) => setName(event.currentTarget.value)} />
          </label>
          <label className="flex flex-col gap-1.5 text-sm">
            Module
            <Input value={module} onChange={(event) => setModule(event.currentTarget.value)} />
          </label>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={close}>
              Cancel
            </Button>
            <Button type="submit" disabled={name.trim() === ""}>
              Create
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

interface RenameProps {
  onClose: () => void;
  onRename: (suite: NamedSuite, name: string) => void;
  // Shown above the field when given; otherwise the field is named for screen readers only.
  fieldLabel?: string;
}

export function RenameSuiteDialog({ suite, ...props }: RenameProps & { suite: NamedSuite | null }) {
  return (
    <Dialog open={suite !== null} onOpenChange={(next) => !next && props.onClose()}>
      {suite && <RenameForm key={suite.id} suite={suite} {...props} />}
    </Dialog>
  );
}

function RenameForm({ suite, onClose, onRename, fieldLabel }: RenameProps & { suite: NamedSuite }) {
  const [name, setName] = useState(suite.featureName);
  const field = (
    <Input
      aria-label={fieldLabel ? undefined : "Test suite name"}
      autoFocus
      value={name}
      onChange={(event) => setName(event.currentTarget.value)}
    />
  );
  return (
    <DialogContent>
      <DialogHeader>
        <DialogTitle>Rename test suite</DialogTitle>
      </DialogHeader>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          onRename(suite, name);
          onClose();
        }}
      >
        {fieldLabel ? (
          <label className="flex flex-col gap-1.5 text-sm">
            {fieldLabel}
            {field}
          </label>
        ) : (
          field
        )}
        <DialogFooter>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit">Save</Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}

export function RecycleBinDialog({
  open,
  onOpenChange,
  suites,
  onRestore,
  onDeleteForever,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  suites: NamedSuite[];
  onRestore: (suite: NamedSuite) => void;
  onDeleteForever: (suite: NamedSuite) => void;
}) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Recycle Bin</DialogTitle>
          <DialogDescription>Deleted suites are kept for 30 days, then permanently removed.</DialogDescription>
        </DialogHeader>
        {suites.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">Nothing here.</p>
        ) : (
          <ul className="flex max-h-[60vh] flex-col gap-2 overflow-y-auto">
            {suites.map((suite) => (
              <li key={suite.id} data-deleted-suite={suite.id} className="flex items-center gap-2 rounded-md border border-border p-2">
                <span className="min-w-0 flex-1 truncate text-sm">{suite.featureName}</span>
                <Button variant="outline" size="sm" onClick={() => onRestore(suite)}>
                  Restore
                </Button>
                <Button variant="destructive" size="sm" onClick={() => onDeleteForever(suite)}>
                  <Trash2Icon /> Delete Forever
                </Button>
              </li>
            ))}
          </ul>
        )}
      </DialogContent>
    </Dialog>
  );
}
