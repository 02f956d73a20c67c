"use client";

import { Button } from "@/components/ui/button";
import { ComingSoon, ViewHeader } from "./view-header";
import { RunStateBadge, runSetupLine } from "./run-header-parts";
import type { RunWorkspaceProps } from "./view-props";

// The run screen. Until result entry lands it offers the run's header and
// its lifecycle buttons.
export function RunWorkspace({ run, onComplete, onReopen, onOpenSummary, onBackHome }: RunWorkspaceProps) {
  const completed = run.status === "completed";
  return (
    <div data-slot="run-workspace" className="flex flex-col gap-6">
      <ViewHeader
        onBack={onBackHome}
        crumb={run.name}
        title={run.name}
        badge={<RunStateBadge run={run} />}
        subtitle={runSetupLine(run)}
        actions={
          <>
            <Button variant="outline" onClick={onOpenSummary}>
              Run Details
            </Button>
            {completed ? <Button onClick={onReopen}>Reopen Run</Button> : <Button onClick={() => onComplete(run)}>Complete Run</Button>}
          </>
        }
      />
      <ComingSoon what="Result entry" />
    </div>
  );
}
