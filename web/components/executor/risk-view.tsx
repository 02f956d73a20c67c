"use client";

import { ComingSoon, ViewHeader } from "./view-header";
import type { RiskViewProps } from "./view-props";

export function RiskView({ onBack }: RiskViewProps) {
  return (
    <div data-slot="risk-view" className="flex flex-col gap-6">
      <ViewHeader
        onBack={onBack}
        crumb="Risk"
        title="Risk"
        subtitle="Test cases ranked by severity, priority, and failure history. Test these first."
      />
      <ComingSoon what="Risk ranking" />
    </div>
  );
}
