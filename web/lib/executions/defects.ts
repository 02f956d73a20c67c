import { SEVERITIES, type Priority, type Severity, type TestCategory, type TestSuite } from "@/lib/generation/types";
import type { ExecutionRun } from "@/lib/types/execution";
import { parseDefectRefs, type DefectRef } from "./defect-refs";

export interface DefectEntry {
  suiteId: string;
  suiteName: string;
  module: string;
  testCaseId: string;
  testCaseTitle: string;
  category: TestCategory;
  severity: Severity;
  priority: Priority;
  refs: DefectRef[];
  rawRef: string;
  executedAt: string;
  runId: string;
  runName: string;
}

// Every defect reference of the runs that are not deleted (archived ones
// count) of the given suites, for cases still in their suite; newest first.
export function collectDefectEntries(suites: readonly TestSuite[], runs: readonly ExecutionRun[]): DefectEntry[] {
  const suiteById = new Map(suites.map((suite) => [suite.id, suite]));
  const entries: DefectEntry[] = [];
  for (const run of runs) {
    if (run.deletedAt) continue;
    const suite = suiteById.get(run.suiteId);
    if (!suite) continue;
    for (const [testCaseId, result] of Object.entries(run.results)) {
      const rawRef = result.defectRef.trim();
      if (rawRef === "") continue;
      const testCase = suite.testCases.find((candidate) => candidate.id === testCaseId);
      if (!testCase) continue;
      entries.push({
        suiteId: suite.id,
        suiteName: suite.featureName,
        module: suite.module,
        testCaseId,
        testCaseTitle: testCase.title,
        category: testCase.category,
        severity: testCase.severity,
        priority: testCase.priority,
        refs: parseDefectRefs(rawRef),
        rawRef,
        executedAt: result.executedAt ?? run.startedAt,
        runId: run.id,
        runName: run.name,
      });
    }
  }
  return entries.sort((a, b) => Date.parse(b.executedAt) - Date.parse(a.executedAt));
}

export const ALL = "all";

export interface DefectFilters {
  suiteId: string;
  module: string;
  severity: string;
}

export const NO_DEFECT_FILTERS: Readonly<DefectFilters> = Object.freeze({ suiteId: ALL, module: ALL, severity: ALL });

export function filterDefects(entries: readonly DefectEntry[], filters: DefectFilters): DefectEntry[] {
  return entries.filter(
    (entry) =>
      (filters.suiteId === ALL || entry.suiteId === filters.suiteId) &&
      (filters.module === ALL || entry.module === filters.module) &&
      (filters.severity === ALL || entry.severity === filters.severity),
  );
}

const byName = (a: string, b: string) => a.localeCompare(b);

// The suites present among the entries, sorted by name.
export function defectSuiteOptions(entries: readonly DefectEntry[]): { value: string; label: string }[] {
  const names = new Map<string, string>();
  for (const entry of entries) if (!names.has(entry.suiteId)) names.set(entry.suiteId, entry.suiteName);
  return [...names].map(([value, label]) => ({ value, label })).sort((a, b) => byName(a.label, b.label));
}

export function defectModuleOptions(entries: readonly DefectEntry[]): string[] {
  return [...new Set(entries.map((entry) => entry.module).filter((module) => module !== ""))].sort(byName);
}

// Local midnight of the Monday that begins the week of `time`. Days are
// stepped through the calendar, so a daylight-saving change in the week
// never shifts it by an hour.
export function weekStartOf(time: Date | string | number): Date {
  const date = new Date(time);
  const daysSinceMonday = (date.getDay() + 6) % 7;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - daysSinceMonday);
}

const dayKey = (date: Date) => `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;

export const WEEK_COUNT = 8;

export interface WeekBucket {
  weekStart: Date;
  count: number;
}

// The current week last; older entries fall in no bucket.
export function weeklyDefectCounts(entries: readonly DefectEntry[], now: Date = new Date()): WeekBucket[] {
  const buckets: WeekBucket[] = [];
  for (let weeksBack = WEEK_COUNT - 1; weeksBack >= 0; weeksBack--) {
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 7 * weeksBack);
    buckets.push({ weekStart: weekStartOf(day), count: 0 });
  }
  const byKey = new Map(buckets.map((bucket) => [dayKey(bucket.weekStart), bucket]));
  for (const entry of entries) {
    const bucket = byKey.get(dayKey(weekStartOf(entry.executedAt)));
    if (bucket) bucket.count++;
  }
  return buckets;
}

// By suite name, so two suites of one name share a row; most entries first,
// ties in order of first appearance.
export function defectsBySuiteName(entries: readonly DefectEntry[], limit = 5): { name: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const entry of entries) counts.set(entry.suiteName, (counts.get(entry.suiteName) ?? 0) + 1);
  return [...counts]
    .map(([name, count]) => ({ name, count }))
    .sort((a, b) => b.count - a.count)
    .slice(0, limit);
}

export function defectsBySeverity(entries: readonly DefectEntry[]): { severity: Severity; count: number }[] {
  return SEVERITIES.map((severity) => ({ severity, count: entries.filter((entry) => entry.severity === severity).length }));
}

export function suitesAffected(entries: readonly DefectEntry[]): number {
  return new Set(entries.map((entry) => entry.suiteId)).size;
}
