"use client";

import { useMemo } from "react";
import { runHistory } from "@/lib/executions/run-draft";
import { formatDateTime } from "@/lib/format";
import type { ExecutionRun } from "@/lib/types/execution";
import { ResultBadge } from "./result-badge";

export function HistoryTab({ allRuns, run, testCaseId }: { allRuns: ExecutionRun[]; run: ExecutionRun; testCaseId: string }) {
  const history = useMemo(() => runHistory(allRuns, run, testCaseId), [allRuns, run, testCaseId]);
  if (history.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">No previous runs recorded this test case yet.</p>;
  return (
    <ul aria-label="Earlier runs of this case" className="flex flex-col divide-y divide-border">
      {history.map(({ run: other, execution }) => (
        <li key={other.id} className="flex items-center gap-3 py-2 text-sm">
          <span className="min-w-0 flex-1 truncate font-medium">{other.name}</span>
          <span className="shrink-0 text-xs text-muted-foreground">{formatDateTime(execution.executedAt ?? other.startedAt)}</span>
          <ResultBadge result={execution.result} />
        </li>
      ))}
    </ul>
  );
}
