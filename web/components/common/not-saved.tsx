"use client";

import { Button } from "@/components/ui/button";

export const NOT_SAVED_TEXT = "Not saved";

// Shown by an editor whose last write did not land: its text is still on
// screen and held, and the next change or Retry writes it again.
export function NotSaved({ onRetry }: { onRetry: () => void }) {
  return (
    <span data-slot="not-saved" className="inline-flex items-center gap-1.5 text-xs text-destructive">
      {NOT_SAVED_TEXT}
      <Button variant="link" className="h-auto p-0 text-xs" onClick={onRetry}>
        Retry
      </Button>
    </span>
  );
}
