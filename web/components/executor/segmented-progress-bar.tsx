import type { RunCounts } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

// Left to right; "no_run" is the bar's own background.
const SEGMENTS = [
  { key: "pass", className: "bg-result-pass" },
  { key: "fail", className: "bg-result-fail" },
  { key: "blocked", className: "bg-result-blocked" },
  { key: "na", className: "bg-result-na" },
] as const satisfies readonly { key: keyof RunCounts; className: string }[];

export interface SegmentedProgressBarProps {
  counts: RunCounts;
  // The whole the segments are shares of: the suite's number of cases.
  total: number;
  className?: string;
}

export function SegmentedProgressBar({ counts, total, className }: SegmentedProgressBarProps) {
  const shown = total > 0 ? SEGMENTS.filter((segment) => counts[segment.key] > 0) : [];
  return (
    <div data-slot="segmented-progress-bar" className={cn("flex h-2 w-full overflow-hidden rounded-full bg-muted", className)}>
      {shown.map((segment) => (
        <div
          key={segment.key}
          data-segment={segment.key}
          className={cn("h-full", segment.className)}
          style={{ width: `${(counts[segment.key] / total) * 100}%` }}
        />
      ))}
    </div>
  );
}
