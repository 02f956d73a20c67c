import { cva } from "class-variance-authority";
import { cn } from "@/lib/utils";

const statusBadge = cva("inline-flex items-center rounded-md border px-1.5 py-0.5 text-xs font-medium whitespace-nowrap", {
  variants: {
    tone: {
      running: "border-primary/25 bg-primary/10 text-primary",
      failed: "border-result-fail/25 bg-result-fail/10 text-result-fail",
      completed: "border-result-pass/25 bg-result-pass/10 text-result-pass",
      muted: "border-border bg-muted text-muted-foreground",
    },
  },
  defaultVariants: { tone: "muted" },
});

export type StatusTone = "running" | "failed" | "completed" | "muted";

// A run's state: "Running", "Failed", "Completed", "In Progress", "Archived".
export function StatusBadge({ tone, children, className }: { tone: StatusTone; children: string; className?: string }) {
  return (
    <span data-slot="status-badge" data-tone={tone} className={cn(statusBadge({ tone }), className)}>
      {children}
    </span>
  );
}
