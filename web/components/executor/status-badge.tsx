import { Badge, type BadgeTone } from "@/components/ui/badge";

export type StatusTone = "running" | "failed" | "completed" | "muted";

const TONES: Record<StatusTone, BadgeTone> = { running: "primary", failed: "fail", completed: "pass", muted: "muted" };

// A run's state: "Running", "Failed", "Completed", "In Progress", "Archived".
export function StatusBadge({ tone, children, className }: { tone: StatusTone; children: string; className?: string }) {
  return (
    <Badge data-slot="status-badge" data-tone={tone} tone={TONES[tone]} className={className}>
      {children}
    </Badge>
  );
}
