import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function ToolsPage() {
  return (
    <PageColumn>
      <PageHeader title="Toolbox" />
    </PageColumn>
  );
}
