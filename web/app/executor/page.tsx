import { Suspense } from "react";
import { ExecutorReads } from "@/components/executor/executor-reads";
import { ExecutorLoading, ExecutorWorkspace } from "@/components/executor/executor-workspace";
import { PageColumn } from "@/components/shell/page-header";

export default function ExecutorPage() {
  return (
    <PageColumn>
      {/* Outside the boundary: the reads start as the page hydrates. */}
      <ExecutorReads />
      {/* The query is read on the client. */}
      <Suspense fallback={<ExecutorLoading />}>
        <ExecutorWorkspace />
      </Suspense>
    </PageColumn>
  );
}
