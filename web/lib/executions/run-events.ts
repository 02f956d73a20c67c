import { RESULT_LABELS, type ExecutionRun } from "@/lib/types/execution";
import { resultOf } from "./counts";

export type RunEventIcon = "check" | "cross" | "clock" | "play";

export interface RunEvent {
  at: string;
  text: string;
  icon: RunEventIcon;
}

// Every saved result (cases no longer in the suite too), the start and the
// completion, newest first. ISO texts sort as their times do.
export function runEvents(run: ExecutionRun): RunEvent[] {
  const events: RunEvent[] = [];
  for (const [testCaseId, entry] of Object.entries(run.results)) {
    if (!entry.executedAt) continue;
    const result = resultOf(run.results, testCaseId);
    const icon = result === "pass" ? "check" : result === "fail" ? "cross" : "clock";
    events.push({ at: entry.executedAt, text: `${testCaseId} marked as ${RESULT_LABELS[result]}`, icon });
  }
  events.push({ at: run.startedAt, text: "Run started", icon: "play" });
  if (run.completedAt) events.push({ at: run.completedAt, text: "Run completed", icon: "check" });
  return events.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}
