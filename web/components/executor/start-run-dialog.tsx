"use client";

import { useId, useRef, useState, type RefObject } from "react";
import { FormDialog, sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Field } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import { createExecutionRun, defaultRunName } from "@/lib/executions/runs";
import { rememberStartedSuite } from "@/lib/executions/suite-picks";
import { DEFAULT_RUN_ENVIRONMENT, RUN_ENVIRONMENTS } from "@/lib/types/execution";
import { useAuth } from "@/lib/use-auth";
import { RunSetupFields, type RunSetupKey } from "./run-setup-fields";
import { SuiteCombobox } from "./suite-combobox";
import type { StartRunDialogProps } from "./view-props";

export function StartRunDialog(props: StartRunDialogProps) {
  const { open, onOpenChange } = props;
  // Every opening starts from the given suite and empty fields.
  const [opening, setOpening] = useState(0);
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setOpening((count) => count + 1);
  }
  const searchBox = useRef<HTMLInputElement>(null);
  return (
    <FormDialog open={open} onClose={() => onOpenChange(false)}>
      <DialogContent initialFocus={searchBox} className="max-h-[calc(100dvh-2rem)] grid-cols-[minmax(0,1fr)] gap-3 overflow-y-auto p-5">
        <DialogHeader>
          <DialogTitle>Start New Test Run</DialogTitle>
        </DialogHeader>
        <StartRunForm key={opening} {...props} searchBox={searchBox} />
      </DialogContent>
    </FormDialog>
  );
}

function StartRunForm({
  suites,
  executionRuns,
  initialSuiteId,
  runNumberForSuite,
  onStart,
  onOpenChange,
  searchBox,
}: StartRunDialogProps & { searchBox: RefObject<HTMLInputElement | null> }) {
  const { user } = useAuth();
  const ids = useId();
  const [chosenId, setChosenId] = useState<string | null>(() =>
    initialSuiteId !== null && suites.some((suite) => suite.id === initialSuiteId) ? initialSuiteId : null,
  );
  const [name, setName] = useState("");
  const [environment, setEnvironment] = useState<string>(DEFAULT_RUN_ENVIRONMENT);
  const [buildVersion, setBuildVersion] = useState("");
  const [browserDevice, setBrowserDevice] = useState("");
  const [tester, setTester] = useState(() => user?.name ?? "");
  const [notes, setNotes] = useState("");
  const setupSetters: Record<RunSetupKey, (value: string) => void> = {
    environment: setEnvironment,
    buildVersion: setBuildVersion,
    browserDevice: setBrowserDevice,
    tester: setTester,
  };
  const fields = { chosenId, name, environment, buildVersion, browserDevice, tester, notes };
  const [openedWith] = useState(fields);
  const cancel = useDiscardGuard(!sameFormValues(fields, openedWith), () => onOpenChange(false));

  const chosen = suites.find((suite) => suite.id === chosenId) ?? null;
  const defaultName = chosen ? defaultRunName(chosen.featureName, runNumberForSuite(chosen.id)) : null;

  const start = () => {
    if (!chosen || defaultName === null) return;
    rememberStartedSuite(chosen.id);
    onStart(
      createExecutionRun({ suiteId: chosen.id, name, defaultName, environment, buildVersion, browserDevice, tester, notes }),
    );
    onOpenChange(false);
  };

  return (
    <>
      <div className="flex flex-col gap-3">
        <Field label="Test Suite" htmlFor={`${ids}-suite`}>
          <SuiteCombobox
            id={`${ids}-suite`}
            suites={suites}
            executionRuns={executionRuns}
            chosen={chosen}
            onChosenChange={(suite) => setChosenId(suite?.id ?? null)}
            inputRef={searchBox}
          />
        </Field>
        <Field label="Execution Name" htmlFor={`${ids}-name`}>
          <Input
            id={`${ids}-name`}
            value={name}
            placeholder={defaultName ?? "Auto-generated if left empty"}
            onChange={(event) => setName(event.currentTarget.value)}
          />
        </Field>
        <RunSetupFields
          ids={ids}
          values={{ environment, buildVersion, browserDevice, tester }}
          environments={RUN_ENVIRONMENTS}
          onChange={(key, value) => setupSetters[key](value)}
        />
        <Field label="Notes" htmlFor={`${ids}-notes`}>
          <textarea
            id={`${ids}-notes`}
            rows={2}
            value={notes}
            placeholder="Optional"
            onChange={(event) => setNotes(event.currentTarget.value)}
            className="w-full resize-none rounded-md border border-input bg-background px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40"
          />
        </Field>
      </div>
      <DialogFooter>
        <Button variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button disabled={!chosen} onClick={start}>
          Start Run
        </Button>
      </DialogFooter>
    </>
  );
}
