// What the Executions page hands each of its views. Every view keeps these
// props; the page owns the view switching, the current run and the run
// operations behind the callbacks.
import type { PickableSuite } from "@/lib/executions/suite-picks";
import type { TestSuite } from "@/lib/generation/types";
import type { ExecutionRun, ExecutionRunSummary } from "@/lib/types/execution";

export interface RunWorkspaceProps {
  run: ExecutionRun;
  // A live suite, its cases completed for display (see executionSuite).
  suite: TestSuite;
  // The store's runs of this suite, archived and deleted ones included.
  allRuns: ExecutionRun[];
  // Stores the whole run (results included) through the run store; resolves
  // true once stored (a failed write is reported by the store, which then
  // reloads what is stored).
  onSave: (run: ExecutionRun) => Promise<boolean>;
  // With the run as stored by the screen's last save; the page marks it
  // completed, logs it and shows the summary.
  onComplete: (run: ExecutionRun) => void;
  // Reopens the current run and shows this screen editable again.
  onReopen: () => void;
  onOpenSummary: () => void;
  onBackHome: () => void;
}

export interface RunSummaryProps {
  run: ExecutionRun;
  suite: TestSuite;
  allRuns: ExecutionRun[];
  onBackHome: () => void;
  // Shows the run screen for this run.
  onResumeExecution: () => void;
  onReopen: () => void;
  // Opens another run of the suite (its summary, or its run screen while in progress).
  onSelectRun: (run: ExecutionRunSummary) => void;
  // As the run screen's.
  onSave: (run: ExecutionRun) => Promise<boolean>;
}

export interface ExecutionHistoryProps {
  onBack: () => void;
  // Opens the run: its summary when completed, its run screen otherwise.
  onOpenRun: (run: ExecutionRunSummary) => void;
}

export interface TrendsViewProps {
  onBack: () => void;
  // A live suite to show first, or null for the view's own default.
  initialSuiteId: string | null;
}

export interface DefectsViewProps {
  onBack: () => void;
}

export interface RiskViewProps {
  onBack: () => void;
}

export interface ExecutionsHomeProps {
  onStartExecution: () => void;
  onViewRun: (run: ExecutionRunSummary) => void;
  onViewHistory: () => void;
  onViewTrends: () => void;
  onViewDefects: () => void;
  onViewRisk: () => void;
}

export interface StartRunDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // The live suites.
  suites: PickableSuite[];
  // Every run of the store.
  executionRuns: ExecutionRunSummary[];
  // The suite chosen when the dialog opens, or null.
  initialSuiteId: string | null;
  runNumberForSuite: (suiteId: string) => number;
  onStart: (run: ExecutionRun) => void;
}
