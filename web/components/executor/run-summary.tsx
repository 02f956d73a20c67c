"use client";

import { Button } from "@/components/ui/button";
import { RunStateBadge } from "./run-header-parts";
import { ComingSoon, ViewHeader } from "./view-header";
import type { RunSummaryProps } from "./view-props";

// One run's summary. Until the statistics land it offers the run's header
// and the way back into the run.
export function RunSummary({ run, onBackHome, onResumeExecution, onReopen }: RunSummaryProps) {
  const completed = run.status === "completed";
  return (
    <div data-slot="run-summary" className="flex flex-col gap-6">
      <ViewHeader
        onBack={onBackHome}
        crumb={run.name}
        title={run.name}
        badge={<RunStateBadge run={run} />}
        actions={
          <>
            <Button variant="outline" onClick={onResumeExecution}>
              {completed ? "View Execution" : "Resume Execution"}
            </Button>
            {completed && <Button onClick={onReopen}>Reopen Run</Button>}
          </>
        }
      />
      <ComingSoon what="The run summary" />
    </div>
  );
}
