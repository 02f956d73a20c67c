"use client";

import { AlertTriangleIcon, CheckCircle2Icon, ChevronDownIcon, InfoIcon, Loader2Icon } from "lucide-react";
import { useState } from "react";
import { AiBadge } from "@/components/common/ai-badge";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import type { InsightTone, SuiteInsight } from "@/lib/suites/insights";
import { cn } from "@/lib/utils";

const TONE_ICONS: Record<InsightTone, { icon: typeof InfoIcon; className: string }> = {
  warning: { icon: AlertTriangleIcon, className: "text-warning" },
  info: { icon: InfoIcon, className: "text-info" },
  success: { icon: CheckCircle2Icon, className: "text-success" },
};

function AiAction({
  label,
  busyLabel,
  busy,
  tooltip,
  onClick,
}: {
  label: string;
  busyLabel: string;
  busy: boolean;
  tooltip: string;
  onClick: () => void;
}) {
  return (
    <Tooltip>
      <TooltipTrigger
        render={
          <Button variant="outline" size="sm" disabled={busy} onClick={onClick}>
            {busy ? (
              <>
                <Loader2Icon className="animate-spin" /> {busyLabel}
              </>
            ) : (
              <>
                {label}
                <AiBadge />
              </>
            )}
          </Button>
        }
      />
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

export function InsightsPanel({
  insights,
  showReview,
  showOptimize,
  reviewing,
  optimizing,
  onReview,
  onOptimize,
}: {
  insights: SuiteInsight[];
  showReview: boolean;
  showOptimize: boolean;
  reviewing: boolean;
  optimizing: boolean;
  onReview: () => void;
  onOptimize: () => void;
}) {
  const [open, setOpen] = useState(true);
  return (
    <section data-slot="insights-panel" className="rounded-md border border-border">
      <div className="flex flex-wrap items-center gap-2 p-2">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((current) => !current)}
          className="inline-flex items-center gap-2 rounded-md px-2 py-1 text-sm font-medium hover:bg-accent"
        >
          AI Insights
          <span className="rounded-full bg-muted px-1.5 text-xs">{insights.length}</span>
          <ChevronDownIcon className={cn("size-4 transition-transform", !open && "-rotate-90")} />
        </button>
        <div className="ml-auto flex gap-2">
          {showReview && (
            <AiAction
              label="Review Accuracy"
              busyLabel="Reviewing..."
              busy={reviewing}
              tooltip="Uses AI to review test cases. Consumes your AI provider's tokens."
              onClick={onReview}
            />
          )}
          {showOptimize && (
            <AiAction
              label="Optimize Suite"
              busyLabel="Optimizing..."
              busy={optimizing}
              tooltip="May use AI to fill coverage gaps. Consumes your AI provider's tokens."
              onClick={onOptimize}
            />
          )}
        </div>
      </div>
      {open && (
        <ul className="flex flex-col gap-2 border-t border-border p-3">
          {insights.map((insight) => {
            const { icon: Icon, className } = TONE_ICONS[insight.tone];
            return (
              <li key={insight.id} data-insight={insight.id} className="flex gap-3">
                <Icon aria-hidden className={cn("mt-0.5 size-4 shrink-0", className)} />
                <div>
                  <p className="text-sm font-medium">{insight.title}</p>
                  <p className="text-xs text-muted-foreground">{insight.description}</p>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
