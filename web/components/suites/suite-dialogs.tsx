"use client";

import { useState } from "react";
import { FormDialog, useDiscardGuard } from "@/components/common/form-dialog";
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
  const close = () => onOpenChange(false);
  return (
    <FormDialog open={open} onClose={close}>
      {/* Mounted per opening, so the fields start empty every time. */}
      {open && <NewSuiteForm onClose={close} onCreate={onCreate} />}
    </FormDialog>
  );
}

function NewSuiteForm({ onClose, onCreate }: { onClose: () => void; onCreate: (name: string, module: string) => void }) {
  const [name, setName] = useState("");
  const [module, setModule] = useState("");
  const cancel = useDiscardGuard(name !== "" || module !== "", onClose);
  const create = () => {
    if (name.trim() === "") return;
    onCreate(name, module);
    onClose();
  };
  return (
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
          <Button type="button" variant="outline" onClick={cancel}>
            Cancel
          </Button>
          <Button type="submit" disabled={name.trim() === ""}>
            Create
          </Button>
        </DialogFooter>
      </form>
    </DialogContent>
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
    <FormDialog open={suite !== null} onClose={props.onClose}>
      {suite && <RenameForm key={suite.id} suite={suite} {...props} />}
    </FormDialog>
  );
}

function RenameForm({ suite, onClose, onRename, fieldLabel }: RenameProps & { suite: NamedSuite }) {
  const [name, setName] = useState(suite.featureName);
  const cancel = useDiscardGuard(name !== suite.featureName, onClose);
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
          <Button type="button" variant="outline" onClick={cancel}>
            Cancel
          </Button>
          <Button type="submit">Save</Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}
