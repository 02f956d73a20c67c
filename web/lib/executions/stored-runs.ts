import { schemaIssueText } from "@/lib/error-message";
import { executionRunSchema, type ExecutionRun } from "@/lib/types/execution";

// Runs as read from storage, each missing member completed with its default
// (see the schema); members this version does not know are kept for the next
// write. A row that is no valid run fails the read, naming the fault, rather
// than handing the screens half a list.
export function readStoredRuns(rows: readonly unknown[]): ExecutionRun[] {
  return rows.map((row) => {
    const parsed = executionRunSchema.safeParse(row);
    if (!parsed.success) throw new Error(`A stored execution run is not valid: ${schemaIssueText(parsed.error)}`);
    return { ...(row as object), ...parsed.data };
  });
}
