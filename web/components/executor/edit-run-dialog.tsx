"use client";

import { useId, useState } from "react";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Field } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import { RUN_ENVIRONMENTS, type ExecutionRun } from "@/lib/types/execution";
import { RunSetupFields } from "./run-setup-fields";

export interface RunDetails {
  name: string;
  environment: string;
  buildVersion: string;
  browserDevice: string;
  tester: string;
  notes: string;
}

// The name is trimmed and a blank one keeps the old name; the rest are kept as typed.
export function editedRun(run: ExecutionRun, details: RunDetails): ExecutionRun {
  const name = details.name.trim();
  return { ...run, ...details, name: name === "" ? run.name : name };
}

const FIELD_CLASS =
  "w-full rounded-md border border-input bg-background text-sm outline-none focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40";

export function EditRunDialog({
  run,
  open,
  onOpenChange,
  onSave,
}: {
  run: ExecutionRun;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onSave: (details: RunDetails) => void;
}) {
  // Each opening starts from the run as it is now.
  const [opening, setOpening] = useState(0);
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setOpening((count) => count + 1);
  }
  return (
    <FormDialog open={open} onClose={() => onOpenChange(false)}>
      <DialogContent className="max-h-[calc(100dvh-2rem)] grid-cols-[minmax(0,1fr)] gap-3 overflow-y-auto p-5">
        <DialogHeader>
          <DialogTitle>Edit Run Details</DialogTitle>
        </DialogHeader>
        <EditRunForm key={opening} run={run} onCancel={() => onOpenChange(false)} onSave={onSave} />
      </DialogContent>
    </FormDialog>
  );
}

function EditRunForm({ run, onCancel, onSave }: { run: ExecutionRun; onCancel: () => void; onSave: (details: RunDetails) => void }) {
  const ids = useId();
  const [openedWith] = useState<RunDetails>(() => ({
    name: run.name,
    environment: run.environment,
    buildVersion: run.buildVersion,
    browserDevice: run.browserDevice,
    tester: run.tester,
    notes: run.notes,
  }));
  const [details, setDetails] = useState<RunDetails>(openedWith);
  const cancel = useDiscardGuard(!sameFormValues(details, openedWith), onCancel);
  const set = (key: keyof RunDetails) => (event: { currentTarget: { value: string } }) => {
    const value = event.currentTarget.value;
    setDetails((current) => ({ ...current, [key]: value }));
  };
  // A run stored with an environment outside the list keeps it unless changed.
  const environments: string[] = (RUN_ENVIRONMENTS as readonly string[]).includes(run.environment)
    ? [...RUN_ENVIRONMENTS]
    : [...RUN_ENVIRONMENTS, run.environment];

  return (
    <>
      <div className="flex flex-col gap-3">
        <Field label="Test Run Name" htmlFor={`${ids}-name`}>
          <Input id={`${ids}-name`} value={details.name} onChange={set("name")} />
        </Field>
        <RunSetupFields
          ids={ids}
          values={details}
          environments={environments}
          onChange={(key, value) => setDetails((current) => ({ ...current, [key]: value }))}
        />
        <Field label="Notes" htmlFor={`${ids}-notes`}>
          <textarea
            id={`${ids}-notes`}
            rows={3}
            value={details.notes}
            placeholder="Optional"
            onChange={set("notes")}
            className={`${FIELD_CLASS} resize-none px-3 py-2 placeholder:text-muted-foreground`}
          />
        </Field>
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button onClick={() => onSave(details)}>Save Changes</Button>
      </DialogFooter>
    </>
  );
}
