"use client";

import { useId, useState, type ReactNode } from "react";
import { sameFormValues, useDiscardGuard } from "@/components/common/form-dialog";
import { Button } from "@/components/ui/button";
import { Field, type FieldControlProps } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import { NativeSelect } from "@/components/ui/native-select";
import { PRIORITIES, SEVERITIES, TEST_CATEGORIES, type TestCase } from "@/lib/generation/types";
import {
  buildTestCase,
  initialFormValues,
  validateTestCaseForm,
  type TestCaseFormErrors,
  type TestCaseFormMode,
  type TestCaseFormValues,
} from "@/lib/suites/test-case-form";
import { cn } from "@/lib/utils";

export interface TestCaseFieldsProps {
  mode: TestCaseFormMode;
  initialValue?: TestCase;
  existingTestCases: readonly TestCase[];
  defaultFeature?: string;
  defaultModule?: string;
  onSubmit: (testCase: TestCase) => void;
  onCancel: () => void;
  submitLabel?: string;
}

const SEVERITY_ORDER = SEVERITIES;
const PRIORITY_ORDER = PRIORITIES;

const controlClass =
  "w-full rounded-md border border-input bg-background px-3 py-2 text-sm outline-none transition-colors placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40";

export function TestCaseFields({
  mode,
  initialValue,
  existingTestCases,
  defaultFeature,
  defaultModule,
  onSubmit,
  onCancel,
  submitLabel,
}: TestCaseFieldsProps) {
  const [openedWith] = useState<TestCaseFormValues>(() =>
    initialFormValues(mode, initialValue, existingTestCases, defaultFeature, defaultModule),
  );
  const [values, setValues] = useState<TestCaseFormValues>(openedWith);
  const cancel = useDiscardGuard(!sameFormValues(values, openedWith), onCancel);
  const [errors, setErrors] = useState<TestCaseFormErrors>({});
  const formId = useId();

  const set = <K extends keyof TestCaseFormValues>(key: K, value: TestCaseFormValues[K]) =>
    setValues((current) => ({ ...current, [key]: value }));

  function submit() {
    const found = validateTestCaseForm(values, existingTestCases, mode === "edit" ? initialValue?.id : undefined);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    onSubmit(buildTestCase(values, initialValue));
  }

  const field = (key: keyof TestCaseFormValues, label: string, control: (props: FieldControlProps) => ReactNode, required = false) => (
    <Field
      htmlFor={`${formId}-${key}`}
      label={label}
      required={required}
      error={errors[key as keyof TestCaseFormErrors]}
      className={cn("gap-1.5", wideFields.has(key) && "sm:col-span-2")}
      labelClassName="text-xs text-muted-foreground"
    >
      {control}
    </Field>
  );

  const text = (key: keyof TestCaseFormValues, extra: { readOnly?: boolean; placeholder?: string } = {}) =>
    function TextControl(props: FieldControlProps) {
      return <Input {...props} {...extra} value={values[key]} onChange={(event) => set(key, event.currentTarget.value)} />;
    };
  const area = (key: keyof TestCaseFormValues, placeholder?: string) =>
    function AreaControl(props: FieldControlProps) {
      return (
        <textarea
          {...props}
          rows={3}
          placeholder={placeholder}
          className={controlClass}
          value={values[key]}
          onChange={(event) => set(key, event.currentTarget.value)}
        />
      );
    };
  const choice = <K extends "category" | "severity" | "priority">(key: K, options: readonly TestCaseFormValues[K][]) =>
    function ChoiceControl(props: FieldControlProps) {
      return (
        <NativeSelect {...props} value={values[key]} onChange={(event) => set(key, event.currentTarget.value as TestCaseFormValues[K])}>
          {options.map((option) => (
            <option key={option} value={option}>
              {option}
            </option>
          ))}
        </NativeSelect>
      );
    };

  return (
    <form
      data-slot="test-case-fields"
      noValidate
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <div className="grid gap-3 sm:grid-cols-2">
        {field("id", "ID", text("id", { readOnly: mode === "edit" }), mode === "add")}
        {field("title", "Title", text("title"), true)}
        {field("objective", "Objective", area("objective"), true)}
        {field("feature", "Feature", text("feature"))}
        {field("module", "Module", text("module"))}
        {field("requirementReference", "Requirement ID", text("requirementReference"))}
        {field("category", "Category", choice("category", TEST_CATEGORIES))}
        {field("severity", "Severity", choice("severity", SEVERITY_ORDER))}
        {field("priority", "Priority", choice("priority", PRIORITY_ORDER))}
        {field("preconditions", "Preconditions", area("preconditions"))}
        {field("testData", "Test Data", area("testData"))}
        {field("steps", "Steps", area("steps", "One step per line"), true)}
        {field("expectedResults", "Expected Results", area("expectedResults"), true)}
        {field("notes", "Notes", area("notes"))}
      </div>
      <div className="flex justify-end gap-2">
        <Button type="button" variant="outline" onClick={cancel}>
          Cancel
        </Button>
        <Button type="submit">{submitLabel ?? (mode === "add" ? "Add Test Case" : "Save Changes")}</Button>
      </div>
    </form>
  );
}

const wideFields = new Set<keyof TestCaseFormValues>(["objective", "preconditions", "testData", "steps", "expectedResults", "notes"]);
