import type { ReactNode } from "react";
import { cn } from "@/lib/utils";

export function SettingsCard({
  title,
  description,
  danger = false,
  children,
}: {
  title: ReactNode;
  description?: ReactNode;
  danger?: boolean;
  children?: ReactNode;
}) {
  return (
    <section
      data-slot="settings-card"
      className={cn("rounded-xl border bg-card text-card-foreground shadow-sm", danger ? "border-destructive/40" : "border-border")}
    >
      <header className="flex flex-col gap-1 border-b border-border px-5 py-4">
        <h2 className="flex items-center justify-between gap-3 text-base font-semibold">{title}</h2>
        {description !== undefined && <p className="text-sm text-muted-foreground">{description}</p>}
      </header>
      <div className="flex flex-col divide-y divide-border">{children}</div>
    </section>
  );
}

export function SettingsRow({
  label,
  description,
  value,
  children,
}: {
  label: ReactNode;
  description?: ReactNode;
  value?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div data-slot="settings-row" className="flex flex-wrap items-center justify-between gap-3 px-5 py-4">
      <div className="flex min-w-0 flex-col gap-0.5">
        <div className="text-sm font-medium">{label}</div>
        {description !== undefined && <div className="text-sm text-muted-foreground">{description}</div>}
        {value !== undefined && <div className="font-mono text-sm text-muted-foreground">{value}</div>}
      </div>
      {children !== undefined && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  );
}
