import { PageHeader } from "@/components/shell/page-header";

export default function UpdatesPage() {
  return <PageHeader title="Release Notes" />;
}
