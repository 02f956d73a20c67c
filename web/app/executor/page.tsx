import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function ExecutorPage() {
  return (
    <PageColumn>
      <PageHeader title="Executions" />
    </PageColumn>
  );
}
