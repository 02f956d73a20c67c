import { PageColumn, PageHeader } from "@/components/shell/page-header";

export default function KanbanPage() {
  return (
    <PageColumn>
      <PageHeader title="Kanban" />
    </PageColumn>
  );
}
