import { Badge } from "@/components/ui/badge";
import { RESULT_BADGE_CLASSES, RESULT_LABELS, type ExecutionResult } from "@/lib/types/execution";
import { cn } from "@/lib/utils";

export function ResultBadge({ result, className }: { result: ExecutionResult; className?: string }) {
  return (
    <Badge data-slot="result-badge" data-result={result} tone="none" className={cn(RESULT_BADGE_CLASSES[result], className)}>
      {RESULT_LABELS[result]}
    </Badge>
  );
}
