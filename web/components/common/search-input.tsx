"use client";

import { SearchIcon, XIcon } from "lucide-react";
import { useCallback, useLayoutEffect, useRef, type ComponentProps } from "react";
import { Input } from "@/components/ui/input";
import { cn } from "@/lib/utils";

type SearchInputProps = Omit<ComponentProps<typeof Input>, "value" | "onChange" | "defaultValue"> & {
  value: string;
  onChange: (text: string) => void;
  containerClassName?: string;
  iconClassName?: string;
};

export function SearchInput({ value, onChange, containerClassName, iconClassName, className, ref, ...props }: SearchInputProps) {
  // The box keeps its own text and takes `value` only when that changes. A
  // controlled box has every render write the old value back, so a render
  // landing between a keystroke and its input event (a busy page just drawn)
  // wipes the keystroke before React sees it, and the search is lost.
  const box = useRef<HTMLInputElement | null>(null);
  useLayoutEffect(() => {
    if (box.current && box.current.value !== value) box.current.value = value;
  }, [value]);
  const setRef = useCallback(
    (element: HTMLInputElement | null) => {
      box.current = element;
      if (typeof ref === "function") return ref(element);
      if (ref) ref.current = element;
    },
    [ref],
  );
  return (
    <div data-slot="search-input" className={cn("relative", containerClassName)}>
      <SearchIcon
        aria-hidden="true"
        className={cn("pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground", iconClassName)}
      />
      <Input
        ref={setRef}
        type="text"
        defaultValue={value}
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
