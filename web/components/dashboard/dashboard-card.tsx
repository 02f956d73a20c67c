import { ArrowRightIcon } from "lucide-react";
import Link from "next/link";
import { useId, type ReactNode } from "react";
import { Badge } from "@/components/ui/badge";
import { buttonVariants } from "@/components/ui/button";
import { cn } from "@/lib/utils";

// The frame every list widget shares: a titled card with its count badge and
// a link to the page that owns the data.
export function DashboardCard({
  title,
  badge,
  actions,
  className,
  children,
}: {
  title: string;
  badge?: ReactNode;
  actions?: ReactNode;
  className?: string;
  children: ReactNode;
}) {
  const titleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      className={cn("flex min-w-0 flex-col rounded-xl border border-border bg-card text-card-foreground shadow-sm", className)}
    >
      <header className="flex min-h-14 items-center gap-2 border-b border-border px-5 py-3">
        <h2 id={titleId} className="truncate text-base font-semibold">
          {title}
        </h2>
        {badge}
        <div className="ml-auto flex shrink-0 items-center gap-1">{actions}</div>
      </header>
      <div className="flex min-h-0 flex-1 flex-col">{children}</div>
    </section>
  );
}

export function ViewAllLink({ href, label = "View All" }: { href: string; label?: string }) {
  return (
    <Link href={href} className={buttonVariants({ variant: "ghost", size: "sm" })}>
      {label}
      <ArrowRightIcon />
    </Link>
  );
}

// A small rounded count beside a card's title.
export function CountBadge({ count, className, label }: { count: number; className?: string; label?: string }) {
  return (
    <Badge data-slot="count-badge" aria-label={label} tone="muted" shape="pill" className={cn("border-transparent tabular-nums", className)}>
      {count}
    </Badge>
  );
}

export function MoreLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <Link href={href} className="block px-5 py-3 text-center text-sm font-medium text-primary hover:underline">
      {children}
    </Link>
  );
}

export function CardLoading() {
  return <p className="px-5 py-10 text-center text-sm text-muted-foreground">Loading…</p>;
}
