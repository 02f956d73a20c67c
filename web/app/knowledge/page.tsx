import { Suspense } from "react";
import { KnowledgeWorkspace } from "@/components/knowledge/knowledge-workspace";
import { PageColumn } from "@/components/shell/page-header";

export default function KnowledgePage() {
  return (
    <PageColumn>
      <Suspense fallback={null}>
        <KnowledgeWorkspace />
      </Suspense>
    </PageColumn>
  );
}
