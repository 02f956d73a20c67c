import type { z } from "zod";
import { schemaIssueText } from "@/lib/error-message";
import { executionRunSchema, type ExecutionRun } from "@/lib/types/execution";
import { readStoredRun } from "./read-stored-run";

// Each run is read once per load: what the provider's check of a freshly
// read row made of it is kept here for readStoredRuns, and taken from here
// once used, so no two reads share one object.
const readRows = new WeakMap<object, ExecutionRun>();

// The check the provider makes of each row of execution_runs. A row the
// written-out reader is not sure of goes to the schema, which names the fault.
export const storedExecutionRunCheck = {
  safeParse(value: unknown): z.ZodSafeParseResult<ExecutionRun> {
    let run = readStoredRun(value);
    if (run === undefined) {
      const checked = executionRunSchema.safeParse(value);
      if (!checked.success) return checked;
      run = { ...(value as object), ...checked.data };
    }
    readRows.set(value as object, run);
    return { success: true, data: run };
  },
};

function takeRead(row: unknown): ExecutionRun | undefined {
  if (typeof row !== "object" || row === null) return undefined;
  const run = readRows.get(row);
  if (run !== undefined) readRows.delete(row);
  return run;
}

// Runs as read from storage, each missing member completed with its default
// (see the schema); members this version does not know are kept for the next
// write. A row that is no valid run fails the read, naming the fault, rather
// than handing the screens half a list.
export function readStoredRuns(rows: readonly unknown[]): ExecutionRun[] {
  return rows.map((row) => {
    const run = takeRead(row) ?? readStoredRun(row);
    if (run !== undefined) return run;
    const parsed = executionRunSchema.safeParse(row);
    if (!parsed.success) throw new Error(`A stored execution run is not valid: ${schemaIssueText(parsed.error)}`);
    return { ...(row as object), ...parsed.data };
  });
}
