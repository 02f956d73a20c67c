// Widgets list their first few items and offer the rest behind one link.
export const DASHBOARD_LIST_LIMIT = 3;

export function hiddenCount(total: number, limit = DASHBOARD_LIST_LIMIT): number {
  return Math.max(0, total - limit);
}

export function moreFlakyTestsLabel(hidden: number): string {
  return `View ${hidden} more flaky ${hidden === 1 ? "test" : "tests"}`;
}
