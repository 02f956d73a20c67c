import type { SuiteHeadings } from "@/lib/storage/types";
import type { ExecutionRunSummary } from "@/lib/types/execution";
import { resultOf, runProgress, type RunProgress } from "./counts";
import { testCaseIds } from "./execution-suite";
import { overallPassRate } from "./pass-rate";
import { hasFailedCase, isLiveRun, runActivityTime, suiteLookup, suiteNameOf, type LiveSuiteLookup } from "./runs";

const DAY_MS = 86_400_000;
const RECENT_RUNS_SHOWN = 5;
const FEED_ITEMS_SHOWN = 8;

export type RunBadge = "Running" | "Failed" | "Completed";

// A run as the home's cards show it. The home reads only case ids and
// titles, so suite summaries serve it.
export interface HomeRun<S extends SuiteHeadings = SuiteHeadings> {
  run: ExecutionRunSummary;
  suite: S | undefined;
  suiteName: string;
  progress: RunProgress;
  badge: RunBadge;
}

export interface ActiveRunCard<S extends SuiteHeadings = SuiteHeadings> extends HomeRun<S> {
  // The first case in suite order without a result, else the last case; null without cases.
  currentTest: string | null;
  remaining: number;
}

export type FeedKind = "started" | "completed" | "passed" | "failed";

export interface FeedItem {
  kind: FeedKind;
  text: string;
  at: string;
}

export interface MostFailedSuite<S extends SuiteHeadings = SuiteHeadings> {
  suite: S;
  fails: number;
}

export interface ExecutionsHomeData<S extends SuiteHeadings = SuiteHeadings> {
  running: HomeRun<S>[];
  active: ActiveRunCard<S> | null;
  failedToday: number;
  passRate: number | null;
  runsThisWeek: number;
  mostFailedSuite: MostFailedSuite<S> | null;
  recentRuns: HomeRun<S>[];
  feed: FeedItem[];
}

function sameLocalDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

// Fails recorded on today's local calendar date, whatever the UTC date.
export function countFailedToday(liveRuns: readonly ExecutionRunSummary[], now: Date): number {
  let count = 0;
  for (const run of liveRuns) {
    for (const entry of Object.values(run.results)) {
      if (entry.result === "fail" && entry.executedAt !== null && sameLocalDay(new Date(entry.executedAt), now)) count++;
    }
  }
  return count;
}

// Most fails wins; on a tie, the suite whose first fail comes first in the
// store's run order (and each run's stored entry order).
export function findMostFailedSuite<S extends SuiteHeadings>(
  liveRuns: readonly ExecutionRunSummary[],
  liveSuite: LiveSuiteLookup<S>,
): MostFailedSuite<S> | null {
  const tally = new Map<string, MostFailedSuite<S>>();
  for (const run of liveRuns) {
    const suite = liveSuite(run.suiteId);
    if (!suite) continue;
    for (const entry of Object.values(run.results)) {
      if (entry.result !== "fail") continue;
      const known = tally.get(suite.id);
      if (known) known.fails++;
      else tally.set(suite.id, { suite, fails: 1 });
    }
  }
  let best: MostFailedSuite<S> | null = null;
  // Map order is the order of first fails, so only a larger count replaces.
  for (const candidate of tally.values()) if (!best || candidate.fails > best.fails) best = candidate;
  return best;
}

function homeRun<S extends SuiteHeadings>(run: ExecutionRunSummary, liveSuite: LiveSuiteLookup<S>): HomeRun<S> {
  const suite = liveSuite(run.suiteId);
  const badge: RunBadge = run.status === "in_progress" ? "Running" : hasFailedCase(run, suite) ? "Failed" : "Completed";
  return { run, suite, suiteName: suiteNameOf(suite), progress: runProgress(testCaseIds(suite), run.results), badge };
}

const RANK: Readonly<Record<RunBadge, number>> = { Running: 0, Failed: 1, Completed: 2 };

// Sorted by rank, then newest first; each time is parsed once, not at every
// comparison (five hundred runs meant thousands of parses per page load).
// The sort is stable, so ties keep the store's order.
function ranked<S extends SuiteHeadings>(cards: readonly HomeRun<S>[], rank: (card: HomeRun<S>) => number, time: (run: ExecutionRunSummary) => string): HomeRun<S>[] {
  return cards
    .map((card) => ({ card, rank: rank(card), at: Date.parse(time(card.run)) }))
    .sort((a, b) => a.rank - b.rank || b.at - a.at)
    .map(({ card }) => card);
}

function activeCard<S extends SuiteHeadings>(active: HomeRun<S>): ActiveRunCard<S> {
  const cases = active.suite?.testCases ?? [];
  const waiting = cases.find((testCase) => resultOf(active.run.results, testCase.id) === "no_run");
  const current = waiting ?? cases.at(-1);
  const { blocked, no_run, na } = active.progress.counts;
  return { ...active, currentTest: current ? current.title : null, remaining: blocked + no_run + na };
}

export function buildFeed(liveRuns: readonly ExecutionRunSummary[], liveSuite: LiveSuiteLookup<SuiteHeadings>): FeedItem[] {
  // The newest few kept as they come, in place of every event sorted: five
  // hundred runs hold thousands. Newest first by the ISO texts; an event
  // goes after those as new as it, so equal times keep the order below.
  const newest: FeedItem[] = [];
  const offer = (kind: FeedKind, text: () => string, at: string) => {
    if (newest.length === FEED_ITEMS_SHOWN && at <= newest[FEED_ITEMS_SHOWN - 1].at) return;
    let index = newest.length;
    while (index > 0 && newest[index - 1].at < at) index--;
    newest.splice(index, 0, { kind, text: text(), at });
    if (newest.length > FEED_ITEMS_SHOWN) newest.pop();
  };
  for (const run of liveRuns) {
    const featureName = suiteNameOf(liveSuite(run.suiteId));
    offer("started", () => `${featureName} started`, run.startedAt);
    if (run.status === "completed" && run.completedAt) offer("completed", () => `${run.name} completed`, run.completedAt);
    for (const entry of Object.values(run.results)) {
      if (!entry.executedAt) continue;
      if (entry.result === "pass") offer("passed", () => `${featureName} test passed`, entry.executedAt);
      if (entry.result === "fail") offer("failed", () => `${featureName} test failed`, entry.executedAt);
    }
  }
  return newest;
}

// Everything the home shows, from all runs of the store and the live suites.
export function computeExecutionsHome<S extends SuiteHeadings>(
  runs: readonly ExecutionRunSummary[],
  liveSuites: readonly S[],
  now: Date = new Date(),
): ExecutionsHomeData<S> {
  const liveSuite = suiteLookup(liveSuites);
  const liveRuns = runs.filter(isLiveRun);
  const cards = liveRuns.map((run) => homeRun(run, liveSuite));

  const running = ranked(
    cards.filter((card) => card.badge === "Running"),
    () => 0,
    (run) => run.startedAt,
  );
  const active = running[0] ?? null;
  const recentRuns = ranked(
    cards.filter((card) => card !== active),
    (card) => RANK[card.badge],
    runActivityTime,
  ).slice(0, RECENT_RUNS_SHOWN);

  return {
    running,
    active: active ? activeCard(active) : null,
    failedToday: countFailedToday(liveRuns, now),
    passRate: overallPassRate(liveRuns),
    runsThisWeek: liveRuns.filter((run) => now.getTime() - Date.parse(run.startedAt) < 7 * DAY_MS).length,
    mostFailedSuite: findMostFailedSuite(liveRuns, liveSuite),
    recentRuns,
    feed: buildFeed(liveRuns, liveSuite),
  };
}
