"use client";

import { useTheme } from "next-themes";
import type { ReactNode } from "react";
import { NativeSelect } from "@/components/ui/native-select";
import { cn } from "@/lib/utils";

// The one series colour of the analysis charts, per theme.
export function useChartColor(): string {
  const { resolvedTheme } = useTheme();
  return resolvedTheme === "dark" ? "#3987e5" : "#2a78d6";
}

// Chart tooltips in the page's popover colours, in either theme.
export const CHART_TOOLTIP_STYLE = {
  contentStyle: {
    background: "var(--popover)",
    color: "var(--popover-foreground)",
    border: "1px solid var(--border)",
    borderRadius: 6,
    fontSize: 12,
  },
  labelStyle: { color: "var(--popover-foreground)", fontWeight: 500 },
  itemStyle: { color: "var(--popover-foreground)" },
} as const;

export const AXIS_TICK = { fill: "var(--muted-foreground)", fontSize: 12 } as const;

export function AnalysisLoading({ label }: { label: string }) {
  return <div data-slot="analysis-loading" aria-label={label} className="h-64 animate-pulse rounded-lg bg-muted" />;
}

export function Panel({
  title,
  aside,
  children,
  className,
}: {
  title: string;
  aside?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section aria-label={title} className={cn("flex min-w-0 flex-col gap-3 rounded-lg border border-border bg-card p-4", className)}>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h2 className="text-base font-semibold">{title}</h2>
        {aside}
      </div>
      {children}
    </section>
  );
}

export function Notice({ children }: { children: ReactNode }) {
  return (
    <p data-slot="analysis-notice" className="rounded-lg border border-dashed border-border px-6 py-10 text-center text-sm text-muted-foreground">
      {children}
    </p>
  );
}

export function AnalysisSelect({
  label,
  value,
  options,
  onChange,
  placeholder,
}: {
  label: string;
  value: string;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
  // Shown, and not choosable, while the value is none of the options.
  placeholder?: string;
}) {
  const known = options.some((option) => option.value === value);
  return (
    <NativeSelect aria-label={label} value={known ? value : ""} onChange={(event) => onChange(event.currentTarget.value)} className="inline-flex h-9 min-w-40 max-w-full">
        {!known && (
          <option value="" disabled>
            {placeholder ?? ""}
          </option>
        )}
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
    </NativeSelect>
  );
}

export const TABLE_HEAD = "bg-muted/50 text-left text-xs text-muted-foreground [&_th]:px-3 [&_th]:py-2 [&_th]:font-medium [&_th]:whitespace-nowrap";
export const TABLE_CELL = "px-3 py-2 align-middle";
