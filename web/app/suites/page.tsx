import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function SuitesPage() {
  return (
    <PageColumn>
      <PageHeader title="Test Suites" />
    </PageColumn>
  );
}
