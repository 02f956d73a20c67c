"use client";

import { ComingSoon, ViewHeader } from "./view-header";
import type { TrendsViewProps } from "./view-props";

export function TrendsView({ onBack }: TrendsViewProps) {
  return (
    <div data-slot="trends-view" className="flex flex-col gap-6">
      <ViewHeader onBack={onBack} crumb="Trends" title="Trends" subtitle="Pass rate over time and flaky test detection, per suite." />
      <ComingSoon what="Trends" />
    </div>
  );
}
