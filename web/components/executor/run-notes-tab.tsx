"use client";

import { SparklesIcon } from "lucide-react";
import { AiBadge } from "@/components/common/ai-badge";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { errorMessage } from "@/lib/error-message";
import { parseDefectRefs } from "@/lib/executions/defect-refs";
import { openExternalUrl } from "@/lib/host/external-url";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { TEXTAREA, type EditProps } from "./run-tab-parts";

const BUG_TOOLTIP = "Uses AI to draft the report. Consumes your AI provider's tokens.";

export function NotesTab({ draft, completed, edit, onFileBug }: EditProps & { completed: boolean; onFileBug: () => void }) {
  const refs = parseDefectRefs(draft.defectRef);
  const open = (url: string) => {
    openExternalUrl(url).catch((error: unknown) => toast.error(errorMessage(error)));
  };
  return (
    <div className="flex flex-col gap-3">
      <label className="flex flex-col gap-1 text-sm font-medium">
        Defect Reference
        <Input
          disabled={completed}
          placeholder="e.g. BUG-123"
          value={draft.defectRef}
          className="font-normal"
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, defectRef: text }));
          }}
        />
      </label>
      {(refs.length > 0 || (!completed && draft.result === "fail")) && (
        <div className="flex flex-wrap items-center gap-2">
          {!completed && draft.result === "fail" && (
            <Tooltip>
              <TooltipTrigger render={<Button variant="outline" size="sm" onClick={onFileBug} />}>
                {draft.defectRef.trim() === "" ? "File Bug Report" : "File Another Bug Report"}
                <AiBadge className="gap-0.5 bg-primary/10" icon={<SparklesIcon className="size-3" aria-hidden />} />
              </TooltipTrigger>
              <TooltipContent>{BUG_TOOLTIP}</TooltipContent>
            </Tooltip>
          )}
          {refs.map((ref, index) => (
            <a
              key={`${ref.url}-${index}`}
              href={ref.url}
              target="_blank"
              rel="noopener noreferrer"
              className="text-sm text-primary underline-offset-4 hover:underline"
              onClick={(event) => {
                event.preventDefault();
                open(ref.url);
              }}
            >
              {`Open ${ref.key}`}
            </a>
          ))}
        </div>
      )}
      <label className="flex flex-col gap-1 text-sm font-medium">
        Notes
        <textarea
          rows={5}
          disabled={completed}
          value={draft.notes}
          onChange={(event) => {
            const text = event.currentTarget.value;
            edit((current) => ({ ...current, notes: text }));
          }}
          className={cn(TEXTAREA, "font-normal")}
        />
      </label>
    </div>
  );
}
