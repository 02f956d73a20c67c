"use client";

import { Loader2Icon, XIcon } from "lucide-react";
import { usePathname, useRouter } from "next/navigation";
import { normalizePath } from "@/components/generate/constants";
import { Button } from "@/components/ui/button";
import { useVideoCompressSession } from "@/lib/tools/video-compress-session";

const TOOLS_PATH = "/tools";

// Keeps a running video compression in view, and cancellable, outside the Toolbox.
export function VideoCompressionBanner() {
  const { status, stage, progress, cancel } = useVideoCompressSession();
  const pathname = usePathname();
  const router = useRouter();
  if (status !== "working" || normalizePath(pathname ?? "") === TOOLS_PATH) return null;
  return (
    <div
      data-slot="video-compression-banner"
      role="status"
      className="pointer-events-auto flex w-80 items-center gap-3 rounded-lg border border-border bg-background/95 p-3 shadow-lg backdrop-blur"
    >
      <Loader2Icon aria-hidden className="size-4 shrink-0 animate-spin text-primary" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">Compressing video...</p>
        <p className="truncate text-xs text-muted-foreground">{progress > 0 ? `${stage} ${progress}%` : stage}</p>
      </div>
      <Button variant="outline" size="sm" onClick={() => router.push(TOOLS_PATH)}>
        View
      </Button>
      <Button variant="ghost" size="icon-sm" aria-label="Cancel compression" title="Cancel compression" onClick={cancel}>
        <XIcon />
      </Button>
    </div>
  );
}
