import type { ReactNode } from "react";

// The crumb every view but the home starts with: "Executions" / <title>.
export function ViewCrumb({ onBack, current }: { onBack: () => void; current: string }) {
  return (
    <nav aria-label="Breadcrumb" className="flex min-w-0 items-center gap-1.5 text-sm text-muted-foreground">
      <button type="button" onClick={onBack} className="shrink-0 rounded-sm hover:text-foreground hover:underline">
        Executions
      </button>
      <span aria-hidden>/</span>
      <span aria-current="page" className="truncate text-foreground">
        {current}
      </span>
    </nav>
  );
}

export function ViewHeader({
  onBack,
  crumb,
  title,
  subtitle,
  badge,
  actions,
}: {
  onBack: () => void;
  crumb: string;
  title: string;
  subtitle?: ReactNode;
  badge?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <header className="flex flex-col gap-3">
      <ViewCrumb onBack={onBack} current={crumb} />
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex min-w-0 flex-col gap-1">
          <div className="flex min-w-0 items-center gap-2">
            <h1 className="truncate text-2xl font-semibold tracking-tight">{title}</h1>
            {badge}
          </div>
          {subtitle && <p className="text-sm text-muted-foreground">{subtitle}</p>}
        </div>
        {actions && <div className="flex flex-wrap items-center gap-2">{actions}</div>}
      </div>
    </header>
  );
}

// Stands in for a view that is still being built, so the page is never blank.
export function ComingSoon({ what }: { what: string }) {
  return (
    <div
      data-slot="view-coming"
      className="flex flex-col items-center justify-center gap-1 rounded-lg border border-dashed border-border px-6 py-12 text-center"
    >
      <p className="text-sm font-medium">{what} is coming soon.</p>
      <p className="text-sm text-muted-foreground">Go back to Executions to start, resume or manage runs.</p>
    </div>
  );
}
