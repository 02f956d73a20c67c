"use client";

import { XIcon } from "lucide-react";
import { usePathname, useRouter } from "next/navigation";
import { normalizePath } from "@/components/generate/constants";
import { Button } from "@/components/ui/button";
import { useVideoCompressSession } from "@/lib/tools/video-compress-session";
import { JobBanner } from "./job-banner";

const TOOLS_PATH = "/tools";

// Keeps a running video compression in view, and cancellable, outside the Toolbox.
export function VideoCompressionBanner() {
  const { status, stage, progress, cancel } = useVideoCompressSession();
  const pathname = usePathname();
  const router = useRouter();
  if (status !== "working" || normalizePath(pathname ?? "") === TOOLS_PATH) return null;
  return (
    <JobBanner slot="video-compression-banner" title="Compressing video..." detail={progress > 0 ? `${stage} ${progress}%` : stage}>
      <Button variant="outline" size="sm" onClick={() => router.push(TOOLS_PATH)}>
        View
      </Button>
      <Button variant="ghost" size="icon-sm" aria-label="Cancel compression" title="Cancel compression" onClick={cancel}>
        <XIcon />
      </Button>
    </JobBanner>
  );
}
