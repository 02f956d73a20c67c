import type { TestCaseExecution } from "@/lib/types/execution";

// What a tab that edits the case's entry is handed.
export interface EditProps {
  draft: TestCaseExecution;
  edit: (change: (draft: TestCaseExecution) => TestCaseExecution) => void;
}

export const TEXTAREA =
  "w-full resize-y rounded-md border border-input bg-background px-3 py-2 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/40 disabled:cursor-not-allowed disabled:opacity-50";
