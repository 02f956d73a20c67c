"use client";

import { Loader2Icon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { errorMessage } from "@/lib/error-message";
import { SUMMARY_FALLBACK, missingKeyText, summarizeBoard } from "@/lib/kanban/summarize";
import type { KanbanSummary, KanbanSummaryCard } from "@/lib/providers";
import type { AppSettings } from "@/lib/settings/settings";

type SummaryState =
  | { kind: "loading" }
  | { kind: "missing-key"; text: string }
  | { kind: "done"; summary: KanbanSummary }
  | { kind: "failed"; message: string };

export function SummaryDialog({
  open,
  onOpenChange,
  cards,
  settings,
  settingsLoaded,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // Read when a request starts, so "Regenerate" sends the board as it is then.
  cards: () => KanbanSummaryCard[];
  settings: AppSettings;
  settingsLoaded: boolean;
}) {
  const router = useRouter();
  const [state, setState] = useState<SummaryState>({ kind: "loading" });
  // Only the latest request may show its answer; closing the dialog retires it too.
  const request = useRef(0);

  const ask = useCallback(() => {
    const id = ++request.current;
    const missing = missingKeyText(settings);
    if (missing) {
      setState({ kind: "missing-key", text: missing });
      return;
    }
    setState({ kind: "loading" });
    summarizeBoard({ cards: cards() }, settings).then(
      (summary) => {
        if (id === request.current) setState({ kind: "done", summary });
      },
      (error: unknown) => {
        if (id !== request.current) return;
        setState({ kind: "failed", message: errorMessage(error, SUMMARY_FALLBACK) });
      },
    );
  }, [cards, settings]);

  const started = useRef(false);
  useEffect(() => {
    if (!open) {
      started.current = false;
      request.current++;
      return;
    }
    if (!settingsLoaded || started.current) return;
    started.current = true;
    ask();
  }, [open, settingsLoaded, ask]);

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="max-h-[calc(100%-2rem)] overflow-y-auto sm:max-w-lg">
        <DialogHeader>
          <DialogTitle>Board Summary</DialogTitle>
        </DialogHeader>
        {state.kind === "loading" && (
          <p className="flex items-center gap-2 text-sm text-muted-foreground" role="status">
            <Loader2Icon className="size-4 animate-spin" />
            Summarizing the board...
          </p>
        )}
        {state.kind === "missing-key" && (
          <>
            <p className="text-sm">{state.text}</p>
            <DialogFooter>
              <Button onClick={() => router.push("/settings?tab=ai-models")}>Go to Settings</Button>
            </DialogFooter>
          </>
        )}
        {state.kind === "done" && (
          <>
            {/* The model's words as plain text, never as markup. */}
            <p className="text-sm whitespace-pre-wrap" data-slot="board-summary">
              {state.summary.summary}
            </p>
            {state.summary.highlights.length > 0 && (
              <ul className="list-disc space-y-1 pl-5 text-sm">
                {state.summary.highlights.map((highlight, index) => (
                  <li key={index}>{highlight}</li>
                ))}
              </ul>
            )}
            <DialogFooter>
              <Button variant="outline" onClick={ask}>
                Regenerate
              </Button>
              <Button onClick={() => onOpenChange(false)}>Close</Button>
            </DialogFooter>
          </>
        )}
        {state.kind === "failed" && (
          <>
            <p className="text-sm text-destructive" role="alert">
              {state.message}
            </p>
            <DialogFooter>
              <Button onClick={ask}>Try Again</Button>
            </DialogFooter>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
