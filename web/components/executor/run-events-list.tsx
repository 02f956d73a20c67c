import { CircleCheckIcon, CircleXIcon, ClockIcon, PlayIcon, type LucideIcon } from "lucide-react";
import type { RunEvent, RunEventIcon } from "@/lib/executions/run-events";
import { formatDateTime } from "@/lib/format";

const ICONS: Readonly<Record<RunEventIcon, { icon: LucideIcon; className: string }>> = {
  check: { icon: CircleCheckIcon, className: "text-result-pass" },
  cross: { icon: CircleXIcon, className: "text-result-fail" },
  clock: { icon: ClockIcon, className: "text-muted-foreground" },
  play: { icon: PlayIcon, className: "text-primary" },
};

export function RunEventsList({ events, label }: { events: readonly RunEvent[]; label: string }) {
  return (
    <ul aria-label={label} className="flex flex-col gap-2.5">
      {events.map((event, index) => {
        const { icon: Icon, className } = ICONS[event.icon];
        return (
          <li key={`${event.at}-${index}`} data-icon={event.icon} className="flex min-w-0 items-start gap-2.5 text-sm">
            <Icon aria-hidden className={`mt-0.5 size-4 shrink-0 ${className}`} />
            <div className="min-w-0">
              <p className="break-words">{event.text}</p>
              <p className="text-xs text-muted-foreground">{formatDateTime(event.at)}</p>
            </div>
          </li>
        );
      })}
    </ul>
  );
}
