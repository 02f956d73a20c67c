import { getActivityVisual } from "@/lib/activity/visual";
import { cn } from "@/lib/utils";

// The round icon badge in the tone of the entry's leading verb.
export function ActivityBadge({ message, className }: { message: string; className?: string }) {
  const { icon: Icon, className: tone } = getActivityVisual(message);
  return (
    <span
      data-slot="activity-badge"
      aria-hidden="true"
      className={cn("flex size-9 shrink-0 items-center justify-center rounded-full", tone, className)}
    >
      <Icon className="size-4" />
    </span>
  );
}
