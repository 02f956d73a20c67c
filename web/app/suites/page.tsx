import { PageColumn } from "@/components/shell/page-header";
import { SuitesWorkspace } from "@/components/suites/suites-workspace";

export default function SuitesPage() {
  return (
    <PageColumn>
      <SuitesWorkspace />
    </PageColumn>
  );
}
