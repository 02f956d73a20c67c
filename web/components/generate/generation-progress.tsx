"use client";

import { Loader2Icon } from "lucide-react";
import type { AiProviderId } from "@/lib/settings/settings";
import { useElapsedSeconds } from "@/lib/stores/generate-session-store";
import { CancelGenerationButton } from "./cancel-generation-button";
import { progressMessage } from "./constants";

const OLLAMA_NOTE = " · local models can take 1–3 minutes depending on your hardware";

export function GenerationProgress({
  startedAt,
  provider,
  onCancel,
}: {
  startedAt: number | null;
  provider: AiProviderId;
  onCancel: () => void;
}) {
  const seconds = useElapsedSeconds(startedAt);
  return (
    <section
      data-slot="generation-progress"
      aria-live="polite"
      className="flex items-center gap-4 rounded-xl border border-primary/30 bg-primary/5 p-4"
    >
      <Loader2Icon aria-hidden className="size-6 shrink-0 animate-spin text-primary" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-medium">{progressMessage(seconds)}</p>
        <p className="text-xs text-muted-foreground">
          {`${seconds}s elapsed`}
          {provider === "ollama" && OLLAMA_NOTE}
        </p>
      </div>
      <CancelGenerationButton label="test case" onConfirm={onCancel} />
    </section>
  );
}
