import { Suspense } from "react";
import { ExecutorLoading, ExecutorWorkspace } from "@/components/executor/executor-workspace";
import { PageColumn } from "@/components/shell/page-header";

export default function ExecutorPage() {
  return (
    <PageColumn>
      {/* The query is read on the client. */}
      <Suspense fallback={<ExecutorLoading />}>
        <ExecutorWorkspace />
      </Suspense>
    </PageColumn>
  );
}
