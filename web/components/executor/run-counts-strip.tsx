import type { runProgress } from "@/lib/executions/counts";
import { cn } from "@/lib/utils";

export function CountsStrip({ progress }: { progress: ReturnType<typeof runProgress> }) {
  const { counts, total, percent } = progress;
  const figures: [string, number, string][] = [
    ["Total", total, "text-foreground"],
    ["Passed", counts.pass, "text-result-pass"],
    ["Failed", counts.fail, "text-result-fail"],
    ["Blocked", counts.blocked, "text-result-blocked"],
    ["No Run", counts.no_run, "text-muted-foreground"],
  ];
  return (
    <div data-slot="run-counts" className="flex flex-col gap-2 rounded-lg border border-border px-3 py-2">
      <ul aria-label="Run counts" className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
        {figures.map(([label, value, tone]) => (
          <li key={label}>
            <span className={cn("font-semibold tabular-nums", tone)}>{value}</span> <span className="text-muted-foreground">{label}</span>
          </li>
        ))}
      </ul>
      <div className="flex items-center gap-3">
        <div
          role="progressbar"
          aria-label="Run progress"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="h-1.5 flex-1 overflow-hidden rounded-full bg-muted"
        >
          <div className="h-full rounded-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
        </div>
        <span className="text-xs text-muted-foreground tabular-nums">{`${percent}% Complete`}</span>
      </div>
    </div>
  );
}
