"use client";

import { ChevronDownIcon } from "lucide-react";
import { cn } from "@/lib/utils";

// The platform's select under a face that shows `display`: the name of the
// filter while it is off, the chosen value otherwise.
export function FilterSelect({
  label,
  display,
  value,
  options,
  onChange,
  className,
}: {
  label: string;
  display: string;
  value: string;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
  className?: string;
}) {
  return (
    <div className={cn("relative inline-flex h-9 items-center", className)}>
      <span
        aria-hidden
        className="pointer-events-none flex h-full w-full items-center gap-2 rounded-md border border-input bg-background pr-8 pl-3 text-sm whitespace-nowrap"
      >
        {display}
      </span>
      <ChevronDownIcon aria-hidden className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 text-muted-foreground" />
      <select
        aria-label={label}
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
        className="absolute inset-0 cursor-pointer opacity-0"
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}
