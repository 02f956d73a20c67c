"use client";

import { ChevronDownIcon } from "lucide-react";
import { type ComponentProps, useLayoutEffect, useRef } from "react";
import { cn } from "@/lib/utils";

// The engine's own select face is bevelled and ignores the dark theme, so it
// is drawn like the other controls; the list itself stays the platform's, for
// keyboard, screen readers and automation.
export const nativeSelectClass =
  "h-9 w-full min-w-0 appearance-none truncate rounded-md border border-input bg-background py-1 pr-8 pl-3 text-sm text-foreground outline-none transition-colors [color-scheme:light] dark:[color-scheme:dark] focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-50 aria-invalid:border-destructive aria-invalid:ring-destructive/30 [&_option]:bg-popover [&_option]:text-popover-foreground";

// `className` places and sizes the select; `selectClassName` styles the box.
export function NativeSelect({ className, selectClassName, children, ...props }: ComponentProps<"select"> & { selectClassName?: string }) {
  const wrapper = useRef<HTMLDivElement>(null);
  // A choice cut short by a narrow box shows whole on hover.
  useLayoutEffect(() => {
    const select = wrapper.current?.querySelector("select");
    if (wrapper.current && select) wrapper.current.title = select.selectedOptions[0]?.text ?? "";
  });
  return (
    <div ref={wrapper} data-slot="native-select-wrapper" className={cn("relative min-w-0", className)}>
      <select data-slot="native-select" className={cn(nativeSelectClass, selectClassName)} {...props}>
        {children}
      </select>
      <ChevronDownIcon aria-hidden className="pointer-events-none absolute top-1/2 right-2.5 size-4 -translate-y-1/2 text-muted-foreground" />
    </div>
  );
}
