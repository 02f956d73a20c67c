"use client";

import { usePathname, useRouter } from "next/navigation";
import { CancelGenerationButton } from "@/components/generate/cancel-generation-button";
import { GENERATE_PATH, normalizePath } from "@/components/generate/constants";
import { Button } from "@/components/ui/button";
import { useElapsedSeconds, useGenerateSession } from "@/lib/stores/generate-session-store";
import { JobBanner } from "./job-banner";

// Keeps a running generation in view on every page but the one that shows its progress.
export function GenerationBanner() {
  const { isGenerating, startedAt, cancelGeneration } = useGenerateSession();
  const pathname = usePathname();
  const router = useRouter();
  const seconds = useElapsedSeconds(isGenerating ? startedAt : null);
  if (!isGenerating || normalizePath(pathname ?? "") === GENERATE_PATH) return null;
  return (
    <JobBanner slot="generation-banner" title="Generating test cases..." detail={`${seconds}s elapsed`}>
      <Button variant="outline" size="sm" onClick={() => router.push(GENERATE_PATH)}>
        View
      </Button>
      <CancelGenerationButton compact label="test case" onConfirm={cancelGeneration} />
    </JobBanner>
  );
}
