"use client";

import { SearchIcon, XIcon } from "lucide-react";
import type { ComponentProps } from "react";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/utils";

type SearchInputProps = Omit<ComponentProps<typeof Input>, "value" | "onChange"> & {
  value: string;
  onChange: (text: string) => void;
  containerClassName?: string;
  iconClassName?: string;
};

export function SearchInput({ value, onChange, containerClassName, iconClassName, className, ...props }: SearchInputProps) {
  return (
    <div data-slot="search-input" className={cn("relative", containerClassName)}>
      <SearchIcon
        aria-hidden="true"
        className={cn("pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground", iconClassName)}
      />
      <Input
        type="text"
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
        className={cn("pl-9", value !== "" && "pr-9", className)}
        {...props}
      />
      {value !== "" && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange("")}
          className="absolute top-1/2 right-2 flex size-6 -translate-y-1/2 items-center justify-center rounded-sm text-muted-foreground hover:text-foreground"
        >
          <XIcon className="size-3.5" />
        </button>
      )}
    </div>
  );
}
