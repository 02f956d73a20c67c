"use client";

import { ComingSoon, ViewHeader } from "./view-header";
import type { DefectsViewProps } from "./view-props";

export function DefectsView({ onBack }: DefectsViewProps) {
  return (
    <div data-slot="defects-view" className="flex flex-col gap-6">
      <ViewHeader onBack={onBack} crumb="Defects" title="Defects" subtitle="Bugs filed from failed test executions, across every suite." />
      <ComingSoon what="Defects" />
    </div>
  );
}
