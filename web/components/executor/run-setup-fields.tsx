"use client";

import { Field } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import { NativeSelect } from "@/components/ui/native-select";

export type RunSetupKey = "environment" | "buildVersion" | "browserDevice" | "tester";

// Where and by whom a run is done: the same four fields when a run starts and
// when it is edited. `ids` prefixes the fields' element ids.
export function RunSetupFields({
  ids,
  values,
  environments,
  onChange,
}: {
  ids: string;
  values: Record<RunSetupKey, string>;
  environments: readonly string[];
  onChange: (key: RunSetupKey, value: string) => void;
}) {
  const set = (key: RunSetupKey) => (event: { currentTarget: { value: string } }) => onChange(key, event.currentTarget.value);
  return (
    <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
      <Field label="Environment" htmlFor={`${ids}-environment`}>
        <NativeSelect id={`${ids}-environment`} value={values.environment} onChange={set("environment")}>
          {environments.map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <Field label="Build Number" htmlFor={`${ids}-build`}>
        <Input id={`${ids}-build`} value={values.buildVersion} placeholder="Optional" onChange={set("buildVersion")} />
      </Field>
      <Field label="Browser / Device" htmlFor={`${ids}-device`}>
        <Input id={`${ids}-device`} value={values.browserDevice} placeholder="e.g. Chrome 128, iPhone 15" onChange={set("browserDevice")} />
      </Field>
      <Field label="Assigned Tester" htmlFor={`${ids}-tester`}>
        <Input id={`${ids}-tester`} value={values.tester} placeholder="Optional" onChange={set("tester")} />
      </Field>
    </div>
  );
}
