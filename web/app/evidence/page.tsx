import { Suspense } from "react";
import { EvidenceWorkspace } from "@/components/evidence/evidence-workspace";
import { PageColumn } from "@/components/shell/page-header";

export default function EvidencePage() {
  return (
    <PageColumn>
      <Suspense fallback={null}>
        <EvidenceWorkspace />
      </Suspense>
    </PageColumn>
  );
}
