"use client";

import { useState } from "react";
import { FormDialog, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";

export function EditModuleDialog({
  open,
  onOpenChange,
  module,
  onSave,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  module: string;
  onSave: (module: string) => void;
}) {
  return (
    <FormDialog open={open} onClose={() => onOpenChange(false)}>
      <DialogContent>
        {/* Mounted per opening, so the field starts from the suite's module each time. */}
        {open && <EditModuleForm module={module} onCancel={() => onOpenChange(false)} onSave={onSave} />}
      </DialogContent>
    </FormDialog>
  );
}

function EditModuleForm({ module, onCancel, onSave }: { module: string; onCancel: () => void; onSave: (module: string) => void }) {
  const [value, setValue] = useState(module);
  const cancel = useDiscardGuard(value !== module, onCancel);
  const trimmed = value.trim();
  return (
    <form
      className="grid gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        if (trimmed !== "") onSave(trimmed);
      }}
    >
      <DialogHeader>
        <DialogTitle>Edit Module</DialogTitle>
        <DialogDescription>Set the module for this test suite — useful for suites generated before Module was required.</DialogDescription>
      </DialogHeader>
      <label className="grid gap-1.5 text-sm font-medium">
        Module
        <Input value={value} onChange={(event) => setValue(event.currentTarget.value)} placeholder="e.g. Authentication" autoFocus />
      </label>
      <DialogFooter>
        <Button type="button" variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={trimmed === ""}>
          Save
        </Button>
      </DialogFooter>
    </form>
  );
}
