"use client";

import { RotateCcwIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

export const NOT_SAVED_TEXT = "Not saved";

// Shown by an editor whose last write did not land: its text is still on
// screen and held, and the next change or Retry writes it again. Compact
// where it shares a row with a title that needs the room.
export function NotSaved({ onRetry, compact = false }: { onRetry: () => void; compact?: boolean }) {
  return (
    <span data-slot="not-saved" className="inline-flex items-center gap-1.5 text-xs text-destructive">
      {NOT_SAVED_TEXT}
      {compact ? (
        <Button variant="ghost" size="icon-sm" className="size-6" aria-label="Retry" title="Retry" onClick={onRetry}>
          <RotateCcwIcon />
        </Button>
      ) : (
        <Button variant="link" className="h-auto p-0 text-xs" onClick={onRetry}>
          Retry
        </Button>
      )}
    </span>
  );
}
