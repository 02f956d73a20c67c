import { RESULT_BADGE_CLASSES, RESULT_LABELS, type ExecutionResult } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

export function ResultBadge({ result, className }: { result: ExecutionResult; className?: string }) {
  return (
    <span
      data-slot="result-badge"
      data-result={result}
      className={cn(
        "inline-flex items-center rounded-md border px-1.5 py-0.5 text-xs font-medium whitespace-nowrap",
        RESULT_BADGE_CLASSES[result],
        className,
      )}
    >
      {RESULT_LABELS[result]}
    </span>
  );
}
