import { PageColumn } from "@/components/shell/page-header";
import { ToolsWorkspace } from "@/components/tools/tools-workspace";

export default function ToolsPage() {
  return (
    <PageColumn>
      <ToolsWorkspace />
    </PageColumn>
  );
}
