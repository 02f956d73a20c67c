"use client";

import { Loader2Icon } from "lucide-react";
import { usePathname, useRouter } from "next/navigation";
import { CancelGenerationButton } from "@/components/generate/cancel-generation-button";
import { GENERATE_PATH, normalizePath } from "@/components/generate/constants";
import { Button } from "@/components/ui/button";
import { useElapsedSeconds, useGenerateSession } from "@/lib/stores/generate-session-store";

// Keeps a running generation in view on every page but the one that shows its progress.
export function GenerationBanner() {
  const { isGenerating, startedAt, cancelGeneration } = useGenerateSession();
  const pathname = usePathname();
  const router = useRouter();
  const seconds = useElapsedSeconds(isGenerating ? startedAt : null);
  if (!isGenerating || normalizePath(pathname ?? "") === GENERATE_PATH) return null;
  return (
    <div
      data-slot="generation-banner"
      role="status"
      className="pointer-events-auto flex w-80 items-center gap-3 rounded-lg border border-border bg-background/95 p-3 shadow-lg backdrop-blur"
    >
      <Loader2Icon aria-hidden className="size-4 shrink-0 animate-spin text-primary" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">Generating test cases...</p>
        <p className="text-xs text-muted-foreground">{`${seconds}s elapsed`}</p>
      </div>
      <Button variant="outline" size="sm" onClick={() => router.push(GENERATE_PATH)}>
        View
      </Button>
      <CancelGenerationButton compact label="test case" onConfirm={cancelGeneration} />
    </div>
  );
}
