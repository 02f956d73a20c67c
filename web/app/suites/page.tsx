import { PageColumn } from "@/components/shell/page-header";
import { SuitesReads } from "@/components/suites/suites-reads";
import { SuitesWorkspace } from "@/components/suites/suites-workspace";

export default function SuitesPage() {
  return (
    <PageColumn>
      <SuitesReads />
      <SuitesWorkspace />
    </PageColumn>
  );
}
