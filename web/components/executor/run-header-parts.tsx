import type { ExecutionRun } from "@/lib/types/execution";
import { StatusBadge } from "./status-badge";

export function RunStateBadge({ run }: { run: ExecutionRun }) {
  return run.status === "completed" ? (
    <StatusBadge tone="completed">Completed</StatusBadge>
  ) : (
    <StatusBadge tone="running">In Progress</StatusBadge>
  );
}

// "<environment> • Build <build, or —> • <browser or device>".
export function runSetupLine(run: ExecutionRun): string {
  return `${run.environment} • Build ${run.buildVersion || "—"} • ${run.browserDevice}`;
}
