"use client";

import { useId, type ReactNode } from "react";
import { cn } from "@/lib/utils";

// What a field hands its control so the label, hint and error reach it.
export type FieldControlProps = { id: string; "aria-invalid"?: true; "aria-describedby"?: string };

// A label above its control, with an optional hint and error under it. The
// control is either given (it carries `htmlFor` as its id) or rendered from
// the props the field passes, which wire the hint and error to it.
export function Field({
  label,
  htmlFor,
  hint,
  error,
  required = false,
  action,
  className,
  labelClassName,
  children,
}: {
  label: ReactNode;
  htmlFor?: string;
  hint?: ReactNode;
  error?: ReactNode;
  required?: boolean;
  action?: ReactNode;
  className?: string;
  labelClassName?: string;
  children: ReactNode | ((control: FieldControlProps) => ReactNode);
}) {
  const ownId = useId();
  const id = htmlFor ?? ownId;
  const hintId = hint ? `${id}-hint` : undefined;
  const errorId = error ? `${id}-error` : undefined;
  const describedBy = [hintId, errorId].filter(Boolean).join(" ") || undefined;
  const labelNode = (
    <label data-slot="field-label" htmlFor={id} className={cn("text-sm font-medium", labelClassName)}>
      {label}
      {required && (
        <span aria-hidden className="ml-0.5 text-destructive">
          *
        </span>
      )}
    </label>
  );
  return (
    <div data-slot="field" className={cn("flex min-w-0 flex-col gap-1", className)}>
      {action === undefined ? (
        labelNode
      ) : (
        <div className="flex items-center justify-between gap-2">
          {labelNode}
          {action}
        </div>
      )}
      {typeof children === "function" ? children({ id, "aria-invalid": error ? true : undefined, "aria-describedby": describedBy }) : children}
      {hint && (
        <p id={hintId} className="text-xs text-muted-foreground">
          {hint}
        </p>
      )}
      {error && (
        <p id={errorId} className="text-xs text-destructive">
          {error}
        </p>
      )}
    </div>
  );
}
