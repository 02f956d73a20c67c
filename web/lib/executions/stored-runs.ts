import { executionRunSchema, type ExecutionRun } from "@/lib/types/execution";

// Runs as read from storage, completed member by member (see the schema). A
// row that is no run at all (no id, no suite, no start time) is left out of
// the list rather than failing it, and left in storage untouched.
export function readStoredRuns(rows: readonly unknown[]): ExecutionRun[] {
  const runs: ExecutionRun[] = [];
  for (const row of rows) {
    const parsed = executionRunSchema.safeParse(row);
    if (parsed.success) runs.push(parsed.data);
    else console.warn("Skipped a stored execution run that cannot be read:", parsed.error.issues[0]?.message);
  }
  return runs;
}
