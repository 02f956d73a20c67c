import { Badge } from "@/components/ui/badge";

// The small mark on actions that ask the language model.
export function AiBadge() {
  return (
    <Badge tone="none" className="rounded border-0 bg-primary/15 px-1 py-0 text-[10px] font-semibold text-primary">
      AI
    </Badge>
  );
}
