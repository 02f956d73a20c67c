"use client";

import { Field } from "@/components/ui/field";
import { Input } from "@/components/ui/input";
import type { ReactNode } from "react";
import { useId } from "react";
import { cn } from "@/lib/utils";

export function FormCard({
  title,
  required = false,
  invalid = false,
  error,
  children,
  className,
}: {
  title: string;
  required?: boolean;
  invalid?: boolean;
  error?: string;
  children: ReactNode;
  className?: string;
}) {
  const headingId = useId();
  return (
    <section
      aria-labelledby={headingId}
      data-invalid={invalid || undefined}
      className={cn(
        "flex flex-col gap-4 rounded-xl border border-border bg-card p-5 text-card-foreground",
        invalid && "ring-2 ring-destructive/60",
        className,
      )}
    >
      <h2 id={headingId} className="flex items-center gap-2 text-base font-semibold">
        {title}
        {required && <span className="rounded bg-muted px-1.5 py-0.5 text-[10px] font-medium tracking-wide text-muted-foreground uppercase">Required</span>}
      </h2>
      {children}
      {error && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
    </section>
  );
}

type FieldProps = {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  placeholder?: string;
  hint?: string;
  error?: string;
  required?: boolean;
  rows?: number;
  className?: string;
};

const textAreaClass =
  "flex w-full min-w-0 rounded-md border border-input bg-background px-3 py-2 text-sm outline-none transition-colors placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-50";

// One labelled text box (or text area when `rows` is given) with its hint and
// error; the field owns the value, so the page hands it only strings.
export function FormField({ label, value, onChange, onBlur, placeholder, hint, error, required, rows, className }: FieldProps) {
  return (
    <Field label={label} hint={hint} error={error} required={required} className={cn("gap-1.5", className)}>
      {(control) => {
        const common = { ...control, value, placeholder, onBlur };
        return rows ? (
          <textarea
            {...common}
            rows={rows}
            onChange={(event) => onChange(event.target.value)}
            className={cn(textAreaClass, error && "border-destructive")}
          />
        ) : (
          <Input {...common} onChange={(event) => onChange(event.target.value)} className={cn(error && "border-destructive")} />
        );
      }}
    </Field>
  );
}
