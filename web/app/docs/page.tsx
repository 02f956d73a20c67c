import { PageHeader } from "@/components/shell/page-header";

export default function DocsPage() {
  return <PageHeader title="Docs" />;
}
