"use client";

import { useMemo, useState } from "react";
import { ConfirmDialog } from "@/components/common/confirm-dialog";
import { Button } from "@/components/ui/button";
import { deleteRunForever, restoreDeletedRun } from "@/lib/executions/run-operations";
import { suiteLookup, suiteNameOf } from "@/lib/executions/runs";
import { formatDate } from "@/lib/format";
import { useExecutionRuns } from "@/lib/stores/use-execution-runs";
import type { ExecutionRun } from "@/lib/types/execution";
import { useExecutionSuites } from "./use-execution-suites";
import { ComingSoon, ViewHeader } from "./view-header";
import type { ExecutionHistoryProps } from "./view-props";

// Every run of every suite. Until the searchable table lands it lists the
// deleted runs, so they can be restored or removed for good.
export function ExecutionHistory({ onBack }: ExecutionHistoryProps) {
  const { executionRuns, loaded: runsLoaded } = useExecutionRuns();
  const { suites, loaded: suitesLoaded } = useExecutionSuites();
  // The run stays named while its confirmation closes.
  const [forever, setForever] = useState<ExecutionRun | null>(null);
  const [foreverOpen, setForeverOpen] = useState(false);
  const liveSuite = useMemo(() => suiteLookup(suites), [suites]);
  const deleted = useMemo(
    () =>
      executionRuns
        .filter((run) => run.deletedAt)
        .sort((a, b) => Date.parse(b.deletedAt ?? "") - Date.parse(a.deletedAt ?? "")),
    [executionRuns],
  );

  return (
    <div data-slot="execution-history" className="flex flex-col gap-6">
      <ViewHeader onBack={onBack} crumb="History" title="History" subtitle="Complete searchable execution history." />
      {!runsLoaded || !suitesLoaded ? (
        <div data-slot="history-loading" className="h-48 animate-pulse rounded-lg bg-muted" />
      ) : (
        <>
          <ComingSoon what="The searchable run history" />
          <section aria-labelledby="deleted-runs" className="flex flex-col gap-3">
            <h2 id="deleted-runs" className="text-base font-semibold">
              Deleted
            </h2>
            <p className="text-sm text-muted-foreground">Deleted runs are kept for 30 days, then permanently removed.</p>
            {deleted.length === 0 ? (
              <p className="text-sm text-muted-foreground">Nothing here.</p>
            ) : (
              <ul aria-label="Deleted runs" className="flex flex-col divide-y divide-border rounded-lg border border-border">
                {deleted.map((run) => (
                  <li key={run.id} className="flex flex-wrap items-center justify-between gap-2 px-4 py-3">
                    <div className="min-w-0">
                      <p className="truncate text-sm font-medium">{run.name}</p>
                      <p className="truncate text-xs text-muted-foreground">
                        {suiteNameOf(liveSuite(run.suiteId))} · Deleted {formatDate(run.deletedAt ?? run.startedAt)}
                      </p>
                    </div>
                    <div className="flex gap-2">
                      <Button size="sm" variant="outline" onClick={() => restoreDeletedRun(run)}>
                        Restore
                      </Button>
                      <Button
                        size="sm"
                        variant="destructive"
                        onClick={() => {
                          setForever(run);
                          setForeverOpen(true);
                        }}
                      >
                        Delete Forever
                      </Button>
                    </div>
                  </li>
                ))}
              </ul>
            )}
          </section>
        </>
      )}
      <ConfirmDialog
        open={foreverOpen}
        onOpenChange={setForeverOpen}
        title="Permanently delete this run?"
        description={`"${forever?.name ?? ""}" will be permanently removed right now instead of waiting out the 30-day retention. This cannot be undone.`}
        confirmLabel="Delete Forever"
        onConfirm={() => forever && deleteRunForever(forever)}
      />
    </div>
  );
}
