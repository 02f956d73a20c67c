import type { RunCounts } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

const RADIUS = 60;
const STROKE = 14;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

const SEGMENTS = [
  { key: "pass", className: "text-result-pass" },
  { key: "fail", className: "text-destructive" },
  { key: "blocked", className: "text-result-blocked" },
  { key: "no_run", className: "text-muted-foreground" },
] as const;

// Each segment's length and where it starts along the ring.
function donutArcs(counts: RunCounts) {
  const sum = counts.pass + counts.fail + counts.blocked + counts.no_run;
  const arcs: { key: (typeof SEGMENTS)[number]["key"]; tone: string; length: number; offset: number }[] = [];
  let offset = 0;
  for (const { key, className: tone } of SEGMENTS) {
    const value = counts[key];
    if (sum === 0 || value === 0) continue;
    const length = (value / sum) * CIRCUMFERENCE;
    arcs.push({ key, tone, length, offset });
    offset += length;
  }
  return arcs;
}

// N/A results have no segment, so the ring shows what was decided and what is left.
export function ResultDonut({ counts, total, className }: { counts: RunCounts; total: number; className?: string }) {
  const arcs = donutArcs(counts);
  return (
    <div data-slot="result-donut" className={cn("relative size-35 shrink-0", className)}>
      <svg viewBox="0 0 140 140" className="size-full -rotate-90" aria-hidden>
        <circle cx="70" cy="70" r={RADIUS} fill="none" strokeWidth={STROKE} className="stroke-muted" />
        {arcs.map((arc) => (
          <circle
            key={arc.key}
            data-segment={arc.key}
            cx="70"
            cy="70"
            r={RADIUS}
            fill="none"
            stroke="currentColor"
            strokeWidth={STROKE}
            strokeDasharray={`${arc.length} ${CIRCUMFERENCE - arc.length}`}
            strokeDashoffset={-arc.offset}
            className={arc.tone}
          />
        ))}
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center">
        <span className="text-2xl font-semibold tabular-nums">{total}</span>
        <span className="text-xs text-muted-foreground">Total</span>
      </div>
    </div>
  );
}
