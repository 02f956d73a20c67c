"use client";

import { RefreshCwIcon, TriangleAlertIcon } from "lucide-react";
import { Button } from "@/components/ui/button";

// Shown in place of a page's records when they could not be read, so a
// failure never looks like a page still loading.
export function LoadFailure({ what, error, onRetry }: { what: string; error: Error | undefined; onRetry: () => void }) {
  return (
    <div role="alert" data-slot="load-failure" className="flex flex-col items-center justify-center gap-3 px-6 py-12 text-center">
      <div className="flex size-12 items-center justify-center rounded-full bg-destructive/10 text-destructive [&_svg]:size-6">
        <TriangleAlertIcon aria-hidden="true" />
      </div>
      <p className="text-sm font-medium">Couldn&apos;t load {what}.</p>
      {error?.message && <p className="max-w-[48ch] text-sm break-words text-muted-foreground">{error.message}</p>}
      <Button variant="outline" size="sm" className="mt-1" onClick={onRetry}>
        <RefreshCwIcon />
        Retry
      </Button>
    </div>
  );
}
