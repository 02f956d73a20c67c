import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function KnowledgePage() {
  return (
    <PageColumn>
      <PageHeader title="Knowledge Hub" />
    </PageColumn>
  );
}
