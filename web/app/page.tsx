import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function DashboardPage() {
  return (
    <PageColumn>
      <PageHeader title="Dashboard" />
    </PageColumn>
  );
}
